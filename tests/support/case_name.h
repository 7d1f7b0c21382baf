#ifndef SARVANE_TEST_CASE_NAME_H
#define SARVANE_TEST_CASE_NAME_H

#include <cctype>
#include <string>

// Names a value-parameterised case after its `what` text, with every
// character that a test name cannot hold turned into '_'.
struct CaseNameFromWhat {
    template <class Info> std::string operator()(const Info& info) const
    {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};

#endif
