// A fresh empty folder under $TMPDIR (or /tmp), removed with everything in
// it, even what was made unreadable, when the object goes.
#pragma once

#include <string>
#include <string_view>

class ScratchFolder {
  public:
    // Prefix names the folder, e.g. "quirevale-bench"; throws std::runtime_error
    // when no folder can be made.
    explicit ScratchFolder(std::string_view prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Writes Name (relative to the folder) with exactly these bytes; false when it cannot.
    bool WriteFile(const std::string& name, std::string_view bytes) const;

  private:
    std::string path_;
};
