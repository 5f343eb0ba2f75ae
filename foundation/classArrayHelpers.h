#pragma once
// TArrayFunctions<T>: stateless routines over dynamic arrays (std::vector)
// used on texts, integers, counters, design items and fields. Equality and
// order are the element type's own (objects held by pointer compare by
// identity). Routines returning an array return a new one; Push, PopValue,
// PopIndex and Sort change the caller's array.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

template <typename T>
class TArrayFunctions {
public:
    using TArray = std::vector<T>;
    using TFilterFunc = std::function<bool(const T&)>;
    using TMapFunc = std::function<T(const T&)>;
    using TMapIndexFunc = std::function<T(int, const T&)>;
    using TComparer = std::function<int(const T&, const T&)>;

    TArrayFunctions() = delete;

    static double Sum(const std::vector<double>& arr)
    {
        double s = 0;
        for (double v : arr)
            s += v;
        return s;
    }

    // Wraps on overflow like the 32-bit integers it adds.
    static int32_t Sum(const std::vector<int32_t>& arr)
    {
        uint32_t s = 0;
        for (int32_t v : arr)
            s += static_cast<uint32_t>(v);
        return static_cast<int32_t>(s);
    }

    static TArray Copy(const TArray& arr) { return arr; }

    static std::vector<TArray> CopyNested(const std::vector<TArray>& arr) { return arr; }

    static bool InArray(const TArray& arr, const T& value) { return IndexOf(arr, value) >= 0; }

    static bool InArray(std::initializer_list<T> arr, const T& value)
    {
        for (const T& e : arr)
            if (e == value)
                return true;
        return false;
    }

    static TArray Flat2D(const std::vector<TArray>& arr)
    {
        TArray out;
        for (const TArray& inner : arr)
            for (const T& e : inner)
                out.push_back(e);
        return out;
    }

    // Not for empty arrays; the first of equal elements wins.
    static T Min(const TArray& arr)
    {
        size_t best = 0;
        for (size_t i = 1; i < arr.size(); ++i)
            if (less(arr[i], arr[best]))
                best = i;
        return arr.at(best);
    }

    static T Max(const TArray& arr)
    {
        size_t best = 0;
        for (size_t i = 1; i < arr.size(); ++i)
            if (less(arr[best], arr[i]))
                best = i;
        return arr.at(best);
    }

    static void Push(TArray& arr, const T& value, bool unique = false)
    {
        if (unique && InArray(arr, value))
            return;
        arr.push_back(value);
    }

    static void PopValue(TArray& arr, const T& value) { PopIndex(arr, IndexOf(arr, value)); }

    static void PopIndex(TArray& arr, int index)
    {
        if (index < 0 || static_cast<size_t>(index) >= arr.size())
            return;
        arr.erase(arr.begin() + index);
    }

    static int IndexOf(const TArray& arr, const T& value)
    {
        for (size_t i = 0; i < arr.size(); ++i)
            if (arr[i] == value)
                return static_cast<int>(i);
        return -1;
    }

    // Elements joined by the separator; a leading run of empty texts adds
    // nothing because the separator goes only after a non-empty result.
    static QString Implode(const TArray& arr, const QString& separator)
    {
        QString out;
        for (const T& e : arr) {
            if (!out.isEmpty())
                out += separator;
            out += toText(e);
        }
        return out;
    }

    // Segments between delimiters, empty ones included; a trailing delimiter
    // gives a final empty segment. The empty text gives no segment.
    static QStringList Explode(const QString& aValue, QChar delimiter)
    {
        QStringList out;
        if (aValue.isEmpty())
            return out;
        QString segment;
        for (QChar c : aValue) {
            if (c == delimiter) {
                out.push_back(segment);
                segment.clear();
            } else {
                segment += c;
            }
        }
        out.push_back(segment);
        return out;
    }

    static TArray Filter(const TArray& arr, const TFilterFunc& aFilterFunc)
    {
        TArray out;
        for (const T& e : arr)
            if (aFilterFunc(e))
                out.push_back(e);
        return out;
    }

    static TArray Reverse(const TArray& src) { return TArray(src.rbegin(), src.rend()); }

    // Quicksort in place, not stable (a comparer that always answers 0 still
    // swaps elements).
    static void Sort(TArray& arr, const TComparer& aComparer)
    {
        if (arr.size() < 2)
            return;
        quickSort(arr, 0, static_cast<int>(arr.size()) - 1, aComparer);
    }

    // Needs 0 <= offset and offset + length <= size.
    static TArray Slice(const TArray& arr, int offset, int length)
    {
        if (length <= 0 || offset < 0 || static_cast<size_t>(offset) >= arr.size())
            return {};
        const size_t end = std::min(arr.size(), static_cast<size_t>(offset) + static_cast<size_t>(length));
        return TArray(arr.begin() + offset, arr.begin() + static_cast<std::ptrdiff_t>(end));
    }

    static TArray map(const TMapFunc& func, const TArray& arr)
    {
        TArray out;
        out.reserve(arr.size());
        for (const T& e : arr)
            out.push_back(func(e));
        return out;
    }

    static TArray mapIndex(const TMapIndexFunc& func, const TArray& arr)
    {
        TArray out;
        out.reserve(arr.size());
        for (size_t i = 0; i < arr.size(); ++i)
            out.push_back(func(static_cast<int>(i), arr[i]));
        return out;
    }

    // The elements of fromArray, in order and with repeats, not in arr.
    static TArray subtract(const TArray& arr, const TArray& fromArray)
    {
        TArray out;
        for (const T& e : fromArray)
            if (!InArray(arr, e))
                out.push_back(e);
        return out;
    }

    static TArray unique(const TArray& arr)
    {
        TArray out;
        for (const T& e : arr)
            if (!InArray(out, e))
                out.push_back(e);
        return out;
    }

private:
    static bool less(const T& a, const T& b)
    {
        if constexpr (std::is_same_v<T, QString>)
            return QString::compare(a, b, Qt::CaseSensitive) < 0; // by character code
        else if constexpr (std::is_pointer_v<T>)
            return std::less<T>()(a, b);
        else
            return a < b;
    }

    static QString toText(const T& e)
    {
        if constexpr (std::is_same_v<T, QString>)
            return e;
        else if constexpr (std::is_integral_v<T>)
            return QString::number(e);
        else if constexpr (std::is_pointer_v<T>)
            return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(e), 8, 16, QLatin1Char('0')).toUpper();
        else
            return QString();
    }

    static void quickSort(TArray& a, int l, int r, const TComparer& cmp)
    {
        int i = l;
        int j = r;
        const T pivot = a[static_cast<size_t>((l + r) / 2)];
        do {
            while (cmp(a[static_cast<size_t>(i)], pivot) < 0)
                ++i;
            while (cmp(a[static_cast<size_t>(j)], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j)
            quickSort(a, l, j, cmp);
        if (i < r)
            quickSort(a, i, r, cmp);
    }
};

using TStringArrayFunctions = TArrayFunctions<QString>;
using TIntegerArrayFunctions = TArrayFunctions<int32_t>;
