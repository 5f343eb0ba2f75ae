/*
 * Advises the kernel to back large buffers with huge pages and reads whole files into such memory.
 * A WholeFile holds its content either in an anonymous mapping or in a plain byte array, and
 * bytes() picks whichever is in use. Each read starts by releasing the previous content, which
 * ends the life of views taken from the mapping.
 */
#include "platform/rtl/HugePages.h"

#include <QFile>
#include <cstdint>
#include <sys/mman.h>

namespace plat {

namespace {
constexpr uintptr_t Huge = uintptr_t(2) << 20;
}

void AdviseHugePages(const void* p, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Rounds the start up and the end down to 2 MB: a range from 1 MB to 7 MB advises 2 MB to 6
    // MB. A range without a whole aligned block is skipped.
    const auto begin = (reinterpret_cast<uintptr_t>(p) + Huge - 1) & ~(Huge - 1);
    const auto end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(Huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

WholeFile::~WholeFile()
{
    release();
}

void WholeFile::release()
{
    if (m_map)
        munmap(m_map, m_mapSize);
    m_map = nullptr;
    m_mapSize = m_size = 0;
    m_plain.clear();
}

bool WholeFile::read(const QString& path, QString* error)
{
    release();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    const qint64 size = f.isSequential() ? 0 : f.size();
    // Files from 1 MB up get the mapping; sequential devices report no usable size and go to
    // readAll below.
    if (size >= qint64(Huge / 2)) {
        m_mapSize = size_t(size) + Huge;
        void* p = mmap(nullptr, m_mapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            m_map = static_cast<char*>(p);
            AdviseHugePages(m_map, m_mapSize);
            while (m_size < size_t(size)) {
                const qint64 n = f.read(m_map + m_size, size - qint64(m_size));
                if (n <= 0)
                    break;
                m_size += size_t(n);
            }
            // A file that grew while being read is read to its end.
            const QByteArray rest = f.readAll();
            if (!rest.isEmpty()) {
                // The mapped bytes must be copied before release() unmaps them.
                QByteArray all(m_map, qsizetype(m_size));
                all += rest;
                release();
                m_plain = all;
            }
        } else {
            m_mapSize = 0;
        }
    }
    if (!m_map && m_plain.isEmpty())
        m_plain = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = f.errorString();
        release();
        return false;
    }
    return true;
}

QByteArray WholeFile::bytes() const
{
    // The mapped case wraps the memory without copying it, so the result must not outlive the
    // mapping.
    return m_map ? QByteArray::fromRawData(m_map, qsizetype(m_size)) : m_plain;
}

} // namespace plat
