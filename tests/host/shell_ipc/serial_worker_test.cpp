/*
 * Posts 200 tasks to a SerialWorker and checks that they ran singly, in posting order, on one
 * thread other than the poster's.
 */
#include "serial_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace {

using kestovar::shell::SerialWorker;

TEST(SerialWorker, TasksRunOneAtATimeInTheirOrderOnOneOtherThread) {
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::atomic<int> running{0};
    bool overlapped = false;
    {
        SerialWorker worker;
        for (int i = 0; i < 200; ++i) {
            worker.post([&, i] {
                // A previous count other than 0 means another task was still between its fetch_add
                // and fetch_sub, so two ran at once.
                if (running.fetch_add(1) != 0) overlapped = true;
                order.push_back(i);
                threads.insert(std::this_thread::get_id());
                running.fetch_sub(1);
            });
        }
    }  // the destructor finishes what was posted
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

}  // namespace
