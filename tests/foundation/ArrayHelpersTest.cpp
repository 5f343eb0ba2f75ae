/*
 * Pins the results of static array helpers on small literal inputs, mostly for strings and 32-bit
 * integers. Push, PopValue, PopIndex and Sort change the vector passed in, so the lines of those
 * tests build on one another and their order matters. The other helpers are checked by what they
 * return. Whole vectors are compared where order counts.
 */
#include "foundation/classArrayHelpers.h"

#include <gtest/gtest.h>

using S = TArrayFunctions<QString>;
using I = TArrayFunctions<int32_t>;

TEST(ArrayHelpers, ImplodeAndExplode)
{
    EXPECT_EQ(S::Implode({}, ","), "");
    // An empty item adds no separator while the result is still empty, so the leading one
    // vanishes, but the one between "a" and "b" leaves two commas.
    EXPECT_EQ(S::Implode({"", "a", "", "b"}, ","), "a,,b");
    EXPECT_EQ(I::Implode({1, 2, 3}, ","), "1,2,3");
    EXPECT_EQ(S::Explode("a,b,,c", ','), (QStringList{"a", "b", "", "c"}));
    EXPECT_TRUE(S::Explode("", ',').isEmpty());
    EXPECT_EQ(I::Explode("x", ','), QStringList{"x"});
}

TEST(ArrayHelpers, PushPopAndIndex)
{
    std::vector<int32_t> a{1, 2, 3};
    // With true as third argument a value already present is not added again; the plain call below
    // appends the duplicate.
    I::Push(a, 2, true);
    EXPECT_EQ(a, (std::vector<int32_t>{1, 2, 3}));
    I::Push(a, 2);
    EXPECT_EQ(a, (std::vector<int32_t>{1, 2, 3, 2}));
    // Removes just the first match: {1, 2, 3, 2} becomes {1, 3, 2}.
    I::PopValue(a, 2);
    EXPECT_EQ(a, (std::vector<int32_t>{1, 3, 2}));
    // Index 3 is one past the last of three elements; it and -1 leave the vector as it was.
    I::PopIndex(a, 3);
    I::PopIndex(a, -1);
    EXPECT_EQ(a.size(), 3u);
    I::PopIndex(a, 0);
    EXPECT_EQ(a, (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(I::IndexOf({5, 1, 2, 5}, 5), 0);
    EXPECT_EQ(I::IndexOf({5, 1}, 7), -1);
    EXPECT_TRUE(I::InArray({4, 5}, 5));
}

TEST(ArrayHelpers, MinMaxTakeFirstOfEqualsAndCodeOrder)
{
    int a = 1, b = 1, c = 3;
    std::vector<int*> objs{&c, &a, &b};
    EXPECT_EQ(TArrayFunctions<int32_t>::Min({3, 1, 1}), 1);
    EXPECT_EQ(S::Max({"b", "B", "a"}), "b");
    EXPECT_EQ(S::Min({"b", "B", "a"}), "B");
    // Objects compare by identity, not by value.
    EXPECT_EQ(TArrayFunctions<int*>::IndexOf(objs, &b), 2);
}

TEST(ArrayHelpers, SortIsQuicksortAndNotStable)
{
    std::vector<int32_t> a{5, 3, 9, 1, 1, 7};
    I::Sort(a, [](int x, int y) { return x - y; });
    EXPECT_EQ(a, (std::vector<int32_t>{1, 1, 3, 5, 7, 9}));
    std::vector<QString> two{"first", "second"};
    // A comparer that calls everything equal still swaps the two, so callers can't rely on ties
    // keeping their order.
    S::Sort(two, [](const QString&, const QString&) { return 0; });
    EXPECT_EQ(two, (std::vector<QString>{"second", "first"}));
}

TEST(ArrayHelpers, SetOperationsAndTransforms)
{
    // The first list is taken away from the second, and duplicates in the second survive.
    EXPECT_EQ(I::subtract({1, 2}, {2, 3, 3, 4}), (std::vector<int32_t>{3, 3, 4}));
    EXPECT_EQ(I::unique({2, 1, 2, 3, 1}), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(I::Slice({1, 2, 3, 4}, 1, 2), (std::vector<int32_t>{2, 3}));
    // An empty result shows that the last argument is a count; as an inclusive end index, 0 would
    // give {1}.
    EXPECT_TRUE(I::Slice({1, 2}, 0, 0).empty());
    EXPECT_EQ(I::Reverse({1, 2, 3}), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(I::Filter({1, 2, 3, 4}, [](int v) { return v % 2 == 0; }), (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(I::map([](int v) { return v * 10; }, {1, 2}), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(I::mapIndex([](int i, int v) { return i + v; }, {5, 5}), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(I::Flat2D({{1}, {}, {2, 3}}), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(I::Sum(std::vector<int32_t>{INT32_MAX, 1}), INT32_MIN); // wraps
    EXPECT_DOUBLE_EQ(I::Sum(std::vector<double>{0.5, 0.25}), 0.75);
}
