// Looking at files a test made or a program left.
#pragma once
#include <string>

// The whole file, bytes as they are; empty when it cannot be read.
std::string file_text(const std::string& path);
// Its permission bits (e.g. 0600); 0 when nothing is there.
unsigned file_mode(const std::string& path);
