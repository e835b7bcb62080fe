// The GoogleTest name of a table case: its name member with every character
// that is not a letter or a digit turned into '_'.
#ifndef EMUSHIFT_TESTS_ROBUST_CASE_NAME_H
#define EMUSHIFT_TESTS_ROBUST_CASE_NAME_H

#include <ctype.h>

#include <string>

#include <gtest/gtest.h>

template <class Case> std::string CaseName(const testing::TestParamInfo<Case> &info) {
    std::string name;
    for (const char *p = info.param.name; *p != 0; ++p)
        name += isalnum((unsigned char)*p) ? *p : '_';
    return name;
}

#endif
