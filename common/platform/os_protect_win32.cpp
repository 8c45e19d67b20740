// Sealing credential lines for the current user with the system's data protection (DPAPI):
// the key is the user's own, kept by the system; no key file of ours exists.
#include <windows.h>
#include <bcrypt.h>
#include <dpapi.h>

#include "os_protect.h"

namespace {

bool crypt(const std::string& in, std::string* out, bool seal) {
  DATA_BLOB input{static_cast<DWORD>(in.size()), reinterpret_cast<BYTE*>(const_cast<char*>(in.data()))};
  DATA_BLOB output{};
  BOOL done = seal ? CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
                   : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
  if (!done) return false;
  out->assign(reinterpret_cast<const char*>(output.pbData), output.cbData);
  SecureZeroMemory(output.pbData, output.cbData);
  LocalFree(output.pbData);
  return true;
}

}  // namespace

bool platform_protect(const std::string& plain, std::string* sealed) { return crypt(plain, sealed, true); }

bool platform_unprotect(const std::string& sealed, std::string* plain) {
  return !sealed.empty() && crypt(sealed, plain, false);
}

bool platform_replace_loose_key(std::string* path) {
  path->clear();
  return false;
}

std::string platform_random_hex(std::size_t bytes) {
  std::string random(bytes, '\0');
  if (bytes > 0 && BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&random[0]), static_cast<ULONG>(bytes),
                                   BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    return std::string();
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : random) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  SecureZeroMemory(&random[0], random.size());
  return hex;
}
