// The number of the error a step of the pager raises, for tests of its errors.
#pragma once

#include <gtest/gtest.h>

#include "pager/base/errors.h"

namespace pager::testkit {

// The number of the error that `step` raises; a failure of the test when it raises none.
template <typename Step>
ErrorNumber errorOf(Step&& step) {
    try {
        step();
    } catch (const PagerError& error) {
        return error.number();
    }
    ADD_FAILURE() << "no error raised";
    return ErrorNumber{};
}

}  // namespace pager::testkit
