#ifndef SARVANE_TEST_TEMP_DIR_H
#define SARVANE_TEST_TEMP_DIR_H

#include <cstddef>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return root; }
    // path() joined with a relative name by '/'.
    std::string file(const std::string& name) const { return root + "/" + name; }

private:
    std::string root;
};

// `dir` spelt in exactly `length` bytes, a '/' and "/." segments added to
// it: the same directory, as long a text as a test needs. Throws
// std::invalid_argument when `length` is shorter than `dir`.
std::string directoryOfLength(const std::string& dir, std::size_t length);

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

#endif
