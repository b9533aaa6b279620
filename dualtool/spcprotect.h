// The service programming code is kept in Setting.ini protected for the
// current user: encrypted with AES-256-GCM under a key of the user's own,
// kept in a key file that only the user can read (mode 0600, created with a
// random key on first use). The stored text is "AESGCM:" followed by the
// base64 of nonce, ciphertext and tag. A code written by an earlier version
// in plain digits is read as it is.
#pragma once

#include <string>

namespace vantorel {

// The key file: parvo/spc.key in the user's configuration folder; empty when
// the user has none.
std::string SpcKeyPath();

// The protected text of a code; empty for an empty code, and empty when no
// key can be had, so the code is never stored in the clear.
std::string ProtectSpc(const std::string& spc);

// The code of a stored text: a plain code (one to six digits) as it is, a
// protected one decrypted; empty for an empty text and for anything that
// cannot be decrypted with the user's key.
std::string UnprotectSpc(const std::string& stored);

}  // namespace vantorel
