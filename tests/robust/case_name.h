// The GoogleTest name of a table case: its name member (a C string or a
// std::string) with every character that is not a letter or a digit turned
// into '_'.
#ifndef EMUSHIFT_TESTS_ROBUST_CASE_NAME_H
#define EMUSHIFT_TESTS_ROBUST_CASE_NAME_H

#include <ctype.h>

#include <string>

#include <gtest/gtest.h>

template <class Case> std::string CaseName(const testing::TestParamInfo<Case> &info) {
    std::string name;
    for (char c : std::string(info.param.name))
        name += isalnum((unsigned char)c) ? c : '_';
    return name;
}

#endif
