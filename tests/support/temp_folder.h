// A fresh folder for one test, removed with everything in it when the object goes.
#pragma once
#include <string>

class temp_folder {
 public:
  temp_folder();
  ~temp_folder();
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;
  // Empty when no folder could be made.
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A temp_folder that is the current folder while the object lives.
class current_temp_folder : public temp_folder {
 public:
  current_temp_folder();
  ~current_temp_folder();

 private:
  std::string previous_;
};
