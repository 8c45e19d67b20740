/*
 * Builds a security descriptor whose one entry grants the current user full access, for making new
 * objects or for changing an open one. The constructor copies the SID out of the process token,
 * builds the ACL from it, then points the descriptor at the ACL and the attributes at the
 * descriptor. ok_ is set last, so a failure at any step leaves both accessors returning null.
 */
#include "os_user_only_win32.h"

#include <aclapi.h>

user_only__::user_only__() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  DWORD size = 0;
  // With no buffer the call fails but leaves the needed byte count in size.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  bool have = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  if (!have) return;
  PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  // sid points into the local buffer user, so its bytes are copied to outlive the constructor.
  sid_.assign(static_cast<unsigned char*>(sid), static_cast<unsigned char*>(sid) + GetLengthSid(sid));

  acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sid_.size());
  PACL acl = reinterpret_cast<PACL>(acl_.data());
  // Folders hand the same access down to what is made inside them.
  if (!InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) ||
      !AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, GENERIC_ALL,
                             sid_.data()))
    return;
  if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return;
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = &descriptor_;
  attributes_.bInheritHandle = FALSE;
  ok_ = true;
}

bool restrict_handle_to_user(HANDLE object) {
  user_only__ user;
  return user.ok() &&
         SetSecurityInfo(object, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                         nullptr, nullptr, user.acl(), nullptr) == ERROR_SUCCESS;
}
