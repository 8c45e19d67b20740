// A loopback port that refuses connections, for a service that cannot be reached: bound and
// never listening, so no other program can take it while the object lives.
#pragma once

class closed_port {
 public:
  closed_port();
  ~closed_port();
  closed_port(const closed_port&) = delete;
  closed_port& operator=(const closed_port&) = delete;
  // 0 when no port could be had.
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};
