// Sealing credential lines for the current user with the system's data protection (DPAPI):
// the key is the user's own, kept by the system; no key file of ours exists.
#include <windows.h>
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
