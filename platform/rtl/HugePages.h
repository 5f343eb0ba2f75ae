#pragma once
// Large buffers of a bulk load in memory advised for transparent huge
// pages. On virtual machines with shadow page tables a first touch of a
// 4 KB page costs tens of microseconds, so a load that writes tens of
// megabytes into fresh pages spends most of its time in page faults.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <vector>

namespace plat {

// Advises the 2 MB-aligned interior of [p, p + bytes); a hint only.
void AdviseHugePages(const void* p, size_t bytes);

// Reserves room for n elements; the pages are touched only as they fill.
template <class T>
void ReserveHuge(std::vector<T>& v, size_t n)
{
    if (n <= v.capacity())
        return;
    v.reserve(n);
    AdviseHugePages(v.data(), n * sizeof(T));
}

// The whole of a file, read into huge-page memory when it is large.
class WholeFile {
public:
    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // False, with the reason, when the file cannot be read.
    bool read(const QString& path, QString* error);
    // The bytes read; a view that is valid while this object lives.
    QByteArray bytes() const;

private:
    void release();
    char* m_map = nullptr;
    size_t m_mapSize = 0;
    size_t m_size = 0;
    QByteArray m_plain;
};

} // namespace plat
