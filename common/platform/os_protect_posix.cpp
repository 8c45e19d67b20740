// Sealing credential lines for the current user: libsodium's secretbox (XSalsa20-Poly1305)
// under a per-user key in $XDG_CONFIG_HOME/tunebridge/protect.key (else ~/.config/...),
// a file of mode 0600 made on first use. A sealed text is the nonce followed by the box.
// A key file that others could read may have been copied, and one they could write may have
// been swapped: either way it keeps nothing secret, so it is replaced, never used.
#include "os_protect.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <sodium.h>

#include "os_files.h"

namespace {

struct user_key__ {
  unsigned char bytes[crypto_secretbox_KEYBYTES];
  ~user_key__() { sodium_memzero(bytes, sizeof bytes); }
};

std::string key_folder() {
  std::string config = platform_config_directory();
  return config.empty() ? std::string() : config + "/tunebridge";
}

enum class key_file__ { read, missing, loose, bad };

key_file__ read_key(const std::string& path, user_key__& key) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? key_file__::missing : key_file__::bad;
  struct stat st;
  key_file__ found = key_file__::bad;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if ((st.st_mode & 077) != 0)
      found = key_file__::loose;
    else if (st.st_size == sizeof key.bytes &&
             ::read(fd, key.bytes, sizeof key.bytes) == static_cast<ssize_t>(sizeof key.bytes))
      found = key_file__::read;
  }
  ::close(fd);
  return found;
}

// Writes a new key under a temporary name, then puts it in place: linked when there is no
// key, so that of two runs starting at the same moment one wins and both use its key;
// renamed over a key that is to be replaced. Either way no run ever reads half a key.
bool make_key(const std::string& folder, const std::string& path, bool replace) {
  if (!platform_make_directories(folder)) return false;
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkostemp(&temporary[0], O_CLOEXEC);  // mode 0600
  if (fd < 0) return false;
  user_key__ key;
  crypto_secretbox_keygen(key.bytes);
  bool written = ::write(fd, key.bytes, sizeof key.bytes) == static_cast<ssize_t>(sizeof key.bytes) &&
                 ::fsync(fd) == 0;
  ::close(fd);
  bool placed = written && (replace ? ::rename(temporary.c_str(), path.c_str()) == 0
                                    : (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST));
  ::unlink(temporary.c_str());
  return placed;
}

std::string key_path() {
  std::string folder = key_folder();
  return folder.empty() ? std::string() : folder + "/protect.key";
}

// The user's key; made when create is set and there is none yet. A loose key is replaced
// (replaced is then set) and the new one used.
bool user_key(user_key__& key, bool create, bool* replaced) {
  if (sodium_init() < 0) return false;
  std::string path = key_path();
  if (path.empty()) return false;
  switch (read_key(path, key)) {
    case key_file__::read:
      return true;
    case key_file__::loose:
      if (!make_key(key_folder(), path, true)) return false;
      if (replaced) *replaced = true;
      return read_key(path, key) == key_file__::read;
    case key_file__::missing:
      return create && make_key(key_folder(), path, false) && read_key(path, key) == key_file__::read;
    case key_file__::bad:
      break;
  }
  return false;
}

}  // namespace

bool platform_protect(const std::string& plain, std::string* sealed) {
  user_key__ key;
  if (!user_key(key, true, nullptr)) return false;
  std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  unsigned char* nonce = reinterpret_cast<unsigned char*>(&out[0]);
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), nonce, key.bytes);
  *sealed = out;
  return true;
}

bool platform_unprotect(const std::string& sealed, std::string* plain) {
  if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return false;
  // Without a key nothing was ever sealed for this user, so none is made here.
  user_key__ key;
  if (!user_key(key, false, nullptr)) return false;
  const unsigned char* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
  std::string out(sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(&out[0]), nonce + crypto_secretbox_NONCEBYTES,
                                 sealed.size() - crypto_secretbox_NONCEBYTES, nonce, key.bytes) != 0)
    return false;
  *plain = out;
  return true;
}

bool platform_replace_loose_key(std::string* path) {
  *path = key_path();
  user_key__ key;
  bool replaced = false;
  user_key(key, false, &replaced);
  return replaced;
}
