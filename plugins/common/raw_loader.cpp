/*
 * Builds each plug-in's form of the raw RAM loader step and runs it. DownloadRawLoader reads the
 * loader file through LoaderSource and writes it in chunks at consecutive addresses, retrying each
 * chunk and sending progress events. It then starts the loader with DLRamGo, pings it with
 * DLRamNop and, if the form asks, reads the flash information. The form from Nor, SavedNor or Nand
 * sets the chunk size, write command, padding, event timing and pauses; SavedNor starts from Nor
 * and changes only its write and wait settings.
 */
#include "plugins/common/raw_loader.h"

#include <algorithm>
#include <vector>

#include "plugins/common/bbinfo.h"
#include "plugins/common/download_events.h"
#include "plugins/common/input_file.h"

namespace plugins {

RawLoaderForm RawLoaderForm::Nor(const BBINFO_S_TYPE& info) {
  RawLoaderForm f;
  bool type7 = IsFlashType7(info);
  f.loadAddress = info.word[BB_LOADER_ADDRESS];
  // The start argument is the upper 16 bits of the load address, so 0x1000000 gives DLRamGo(0x100,
  // 0).
  f.startHigh = static_cast<WORD>(info.word[BB_LOADER_ADDRESS] >> 16);
  f.chunk = type7 ? 1017 : 4096;
  f.write32 = type7;
  f.roundToWord = !type7;
  f.progress = Progress::BeforeChunk;
  f.writePause = PausePlan::Fixed(100);
  f.afterStartMs = 2000;
  f.pingTries = 10;
  f.pingPause = PausePlan::Backoff();
  // Only flash type 7 reads the flash information here, three tries without a pause.
  f.flashInfoTries = type7 ? 3 : 0;
  f.flashInfoPause = PausePlan::None();
  f.takeBlockSize = type7;
  return f;
}

RawLoaderForm RawLoaderForm::SavedNor(const BBINFO_S_TYPE& info) {
  // Nor's address, start, chunk size and padding are kept, so for a type other than 7 a 4097-byte
  // file goes out as 4096 bytes, then 1 byte padded to 4.
  RawLoaderForm f = Nor(info);
  f.write32 = true;
  f.wholeFile = true;
  f.progress = Progress::AfterChunk;
  f.writePause = PausePlan::Backoff();
  f.pingTries = 5;
  f.afterAnswerMs = 50;
  // Every flash type now reads the flash information, but takeBlockSize is still Nor's, so only
  // type 7 takes its block size.
  f.flashInfoTries = 2;
  f.flashInfoPause = PausePlan::Fixed(50);
  return f;
}

RawLoaderForm RawLoaderForm::Nand() {
  RawLoaderForm f;
  f.loadAddress = 0;
  f.startHigh = 0x80;
  f.chunk = 4096;
  f.progress = Progress::BeforeEveryTry;
  f.writePause = PausePlan::Fixed(50);
  f.afterStartMs = 1000;
  f.pingTries = 60;
  f.pingPause = PausePlan::Fixed(50);
  return f;
}

namespace {

// Where the loader's bytes come from: the file chunk by chunk, or the whole
// file read first.
class LoaderSource {
 public:
  // In whole-file mode the buffer is sized to the reported length, prefilled with 0xFF and then
  // shrunk to the bytes actually read. The file is closed at once and Next serves from memory.
  bool Open(const std::string& path, bool wholeFile) {
    if (!file_.Open(path)) return false;
    size_ = file_.Length();
    if (wholeFile) {
      whole_.assign(size_, 0xFF);
      whole_.resize(file_.Read(whole_.data(), whole_.size()));
      file_.Close();
      fromMemory_ = true;
    }
    return true;
  }
  DWORD Size() const { return size_; }
  // Fills buffer with up to count bytes; 0 at the end.
  std::size_t Next(BYTE* buffer, std::size_t count) {
    if (!fromMemory_) return file_.Read(buffer, count);
    // offset_ only grows by n, which is at most what remains, so the subtraction cannot wrap.
    std::size_t n = std::min(count, whole_.size() - offset_);
    std::copy_n(whole_.begin() + static_cast<std::ptrdiff_t>(offset_), n, buffer);
    offset_ += n;
    return n;
  }
  void Close() { file_.Close(); }

 private:
  InputFile file_;
  DWORD size_ = 0;
  bool fromMemory_ = false;
  std::vector<BYTE> whole_;
  std::size_t offset_ = 0;
};

}  // namespace

bool DownloadRawLoader(const StepContext& step, const std::string& path, const RawLoaderForm& form,
                       FLASH_INFO_TYPE& flashInfo, DWORD& eraseBlock) {
  LoaderSource source;
  // A chunked source rejects an empty file here with event 0. Whole-file mode lets it through:
  // nothing is written and the loader is started and pinged anyway.
  if (!source.Open(path, form.wholeFile) || (source.Size() == 0 && !form.wholeFile)) {
    source.Close();
    step.Notify(EV_RAM_MISSING);
    return false;
  }
  const DWORD size = source.Size();
  // The 3 spare bytes let a chunk be rounded up to a multiple of 4 within the buffer. Refilling
  // with 0xFF before each read makes the padding 0xFF.
  std::vector<BYTE> buffer(form.chunk + 3);
  DWORD address = form.loadAddress;
  DWORD written = 0;
  for (;;) {
    std::fill(buffer.begin(), buffer.end(), 0xFF);
    std::size_t got = source.Next(buffer.data(), form.chunk);
    if (got == 0) break;
    DWORD length = static_cast<DWORD>(got);
    // With a final read of 1 byte this gives (1 + 3) & ~3 = 4.
    if (form.roundToWord) length = (length + 3) & ~DWORD{3};
    if (form.progress == RawLoaderForm::Progress::BeforeChunk) step.Notify(EV_RAM_WRITE, written, size, form.chunk);
    // Five tries per chunk, with the form's pause after every failed try, the last one included.
    bool ok = step.Retry(5, form.writePause, [&] {
      if (form.progress == RawLoaderForm::Progress::BeforeEveryTry)
        step.Notify(EV_RAM_WRITE, written, size, form.chunk);
      auto w = static_cast<WORD>(length);
      return Ok(form.write32 ? step.Cmd().DLWrite32(address, w, buffer.data())
                             : step.Cmd().DLWrite(address, w, buffer.data()));
    });
    if (!ok) {
      source.Close();
      // The failure event carries the bytes written before the failing chunk and the file size.
      step.Notify(EV_RAM_WRITE_FAIL, written, size, 0);
      return false;
    }
    if (form.progress == RawLoaderForm::Progress::AfterChunk) step.Notify(EV_RAM_WRITE, written, size, length);
    // Both advance by the padded length, so the count can pass the file size by up to 3 on the
    // last chunk.
    address += length;
    written += length;
  }
  source.Close();

  step.Notify(EV_RAM_RUN);
  // The start command's result is not checked; only the ping decides whether the loader runs.
  step.Cmd().DLRamGo(form.startHigh, 0);
  step.Pause(form.afterStartMs);
  if (!step.Retry(form.pingTries, form.pingPause, [&] { return Ok(step.Cmd().DLRamNop()); })) {
    step.Notify(EV_RAM_NO_ANSWER);
    return false;
  }
  if (form.afterAnswerMs) step.Pause(form.afterAnswerMs);

  if (form.flashInfoTries > 0) {
    bool read = step.Retry(form.flashInfoTries, form.flashInfoPause,
                           [&] { return Ok(step.Cmd().DLGetFlashInfo(flashInfo)); });
    // A failed read does not fail the step. eraseBlock changes only when the read succeeds and the
    // form takes the block size, which is word 2 of the flash information.
    if (read && form.takeBlockSize) eraseBlock = flashInfo.words[2];
  }
  return true;
}

}  // namespace plugins
