#ifndef SARVANE_TEST_MULTIBYTE_H
#define SARVANE_TEST_MULTIBYTE_H

// Makes the platform's multibyte encoding of the tests current while it
// lives: UTF-8 on POSIX, where there is nothing to set; on Windows the
// double-byte code page 932 (Shift JIS), which the C runtime's multibyte
// functions then follow, with the previous code page restored afterwards.
#if defined(_WIN32)
#  include <mbctype.h>

class MultibyteEncoding {
public:
    // A character of two bytes: HIRAGANA LETTER A.
    static constexpr const char* twoBytes = "\x82\xA0";

    MultibyteEncoding() : previous(_getmbcp()) { _setmbcp(932); }
    ~MultibyteEncoding() { _setmbcp(previous); }
    MultibyteEncoding(const MultibyteEncoding&) = delete;
    MultibyteEncoding& operator=(const MultibyteEncoding&) = delete;

private:
    int previous;
};
#else
class MultibyteEncoding {
public:
    // A character of two bytes: e with acute.
    static constexpr const char* twoBytes = "\xC3\xA9";

    MultibyteEncoding() {}
    MultibyteEncoding(const MultibyteEncoding&) = delete;
    MultibyteEncoding& operator=(const MultibyteEncoding&) = delete;
};
#endif

#endif
