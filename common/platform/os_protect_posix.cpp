// Sealing credential lines for the current user: libsodium's secretbox (XSalsa20-Poly1305)
// under a per-user key in $XDG_CONFIG_HOME/tunebridge/protect.key (else ~/.config/...),
// a file of mode 0600 made on first use. A sealed text is the nonce followed by the box.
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

bool read_key(const std::string& path, user_key__& key) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == sizeof key.bytes &&
            ::read(fd, key.bytes, sizeof key.bytes) == static_cast<ssize_t>(sizeof key.bytes);
  ::close(fd);
  return ok;
}

// Writes a new key under a temporary name and links it into place, so that a run starting
// at the same moment never reads half a key: one of the two links wins, both use its key.
bool make_key(const std::string& folder, const std::string& path) {
  if (!platform_make_directories(folder)) return false;
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkostemp(&temporary[0], O_CLOEXEC);  // mode 0600
  if (fd < 0) return false;
  user_key__ key;
  crypto_secretbox_keygen(key.bytes);
  bool written = ::write(fd, key.bytes, sizeof key.bytes) == static_cast<ssize_t>(sizeof key.bytes) &&
                 ::fsync(fd) == 0;
  ::close(fd);
  bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  ::unlink(temporary.c_str());
  return linked;
}

// The user's key; made when create is set and there is none yet.
bool user_key(user_key__& key, bool create) {
  if (sodium_init() < 0) return false;
  std::string folder = key_folder();
  if (folder.empty()) return false;
  std::string path = folder + "/protect.key";
  if (read_key(path, key)) return true;
  return create && make_key(folder, path) && read_key(path, key);
}

}  // namespace

bool platform_protect(const std::string& plain, std::string* sealed) {
  user_key__ key;
  if (!user_key(key, true)) return false;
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
  if (!user_key(key, false)) return false;
  const unsigned char* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
  std::string out(sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(&out[0]), nonce + crypto_secretbox_NONCEBYTES,
                                 sealed.size() - crypto_secretbox_NONCEBYTES, nonce, key.bytes) != 0)
    return false;
  *plain = out;
  return true;
}
