#pragma once
// Small helpers for the data file tests: fixtures written into a temporary
// folder, and the message a loader throws.

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace datafiles
{

// Writes text as the file name inside dir and returns its path.
inline std::string Put(const xetest::TempDir& dir, const std::string& name, const std::string& text)
{
    EXPECT_TRUE(xetest::WriteFileBytes(dir / name, text)) << name;
    return dir / name;
}

// The text of the std::runtime_error that load throws; "<loaded>" when it
// returns and "<other exception>" for anything else.
inline std::string ErrorOf(const std::function<void()>& load)
{
    try
    {
        load();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "<other exception>";
    }
    return "<loaded>";
}

} // namespace datafiles
