/* A SCSI drive behind one device node, for tests of the real SG_IO path.
 * Preloaded into a test program. The node named by SGSHIM_DEVICE opens as a
 * stand-in descriptor; SG_IO requests on it are appended to the file
 * SGSHIM_LOG as "cdb=<hex> dir=<n> len=<n> timeout=<ms> sense=<n>" and
 * succeed with a GOOD status and no sense data. Everything else goes to the
 * real calls. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <scsi/sg.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

static int g_fd = -1;

int sgshim_active(void) { return 1; }

int open(const char* path, int flags, ...) {
  static int (*real_open)(const char*, int, ...);
  if (!real_open) real_open = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  const char* device = getenv("SGSHIM_DEVICE");
  if (device && strcmp(path, device) == 0) {
    g_fd = real_open("/dev/null", O_RDWR | O_CLOEXEC);
    return g_fd;
  }
  return real_open(path, flags, mode);
}

int close(int fd) {
  static int (*real_close)(int);
  if (!real_close) real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
  if (fd == g_fd) g_fd = -1;
  return real_close(fd);
}

int ioctl(int fd, unsigned long request, ...) {
  static int (*real_ioctl)(int, unsigned long, ...);
  if (!real_ioctl) real_ioctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if (fd != g_fd || g_fd < 0 || request != SG_IO) return real_ioctl(fd, request, arg);
  sg_io_hdr_t* h = (sg_io_hdr_t*)arg;
  const char* log = getenv("SGSHIM_LOG");
  FILE* f = log ? fopen(log, "a") : NULL;
  if (f) {
    fprintf(f, "cdb=");
    for (unsigned i = 0; i < h->cmd_len; ++i) fprintf(f, "%02x", h->cmdp[i]);
    fprintf(f, " dir=%d len=%u timeout=%u sense=%u\n", h->dxfer_direction, h->dxfer_len, h->timeout,
            (unsigned)h->mx_sb_len);
    fclose(f);
  }
  h->status = 0;
  h->masked_status = 0;
  h->host_status = 0;
  h->driver_status = 0;
  h->sb_len_wr = 0;
  h->resid = 0;
  return 0;
}
