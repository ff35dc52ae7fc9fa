#pragma once
// A fresh empty folder of its own under the system's temporary folder, removed with everything in
// it when the object goes (also when a test took its write permission away).
#include <filesystem>
#include <string>

namespace tarvo::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string string() const { return path_.string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace tarvo::test
