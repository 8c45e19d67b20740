// What modes 0600 and 0700 are on POSIX: a DACL that lets this user alone in, inherited from
// no folder above.
#pragma once
#include <windows.h>

#include <vector>

class user_only__ {
 public:
  user_only__();
  user_only__(const user_only__&) = delete;  // points into itself
  user_only__& operator=(const user_only__&) = delete;
  // False when the user's SID could not be had; the pointers are then null.
  bool ok() const { return ok_; }
  // For CreateFileW and CreateDirectoryW: the object is made with this user's access alone.
  SECURITY_ATTRIBUTES* attributes() { return ok_ ? &attributes_ : nullptr; }
  PACL acl() { return ok_ ? reinterpret_cast<PACL>(acl_.data()) : nullptr; }

 private:
  bool ok_ = false;
  std::vector<unsigned char> sid_;
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

// Gives the open object (opened with WRITE_DAC) this user's access alone.
bool restrict_handle_to_user(HANDLE object);
