/*
 * Hands out memory for worksheet cells by slot size, behind TWorksheetCell's operator new and
 * delete. A request is rounded up to a slot, then served from that size's free list, else cut from
 * the newest block, else from a freshly mapped one. Freeing goes by the address, not by the
 * current on/off setting, so a cell returns to where it came from. One mutex guards the blocks,
 * the lists and the bump pointer.
 */
#include "import/CellPool.h"

#include "import/classCellImport.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace {

constexpr size_t BlockBytes = size_t(2) << 20;
constexpr size_t Granule = 16;
constexpr size_t MaxSlot = 512; // larger objects take the plain heap

constexpr bool Sanitized = AddressSanitizedBuild;

struct Pool {
    std::mutex lock;
    std::vector<uintptr_t> blocks;           // sorted base addresses
    // Indexed by slot size / Granule: freed 48-byte slots are in free[3].
    std::vector<void*> free[MaxSlot / Granule + 1];
    char* bump = nullptr;                    // unused rest of the newest block
    size_t bumpLeft = 0;
};

Pool& pool()
{
    static Pool* p = new Pool; // never destroyed: cells may outlive static destruction
    return *p;
}

// -1 means undecided: the first query then reads the environment, unless SetCellPoolEnabled came
// earlier.
std::atomic<int> g_enabled{-1};

bool newBlock(Pool& p)
{
    // Twice the size, so an aligned 2 MB block fits inside.
    void* raw = mmap(nullptr, BlockBytes * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return false;
    // Rounds up to a 2 MB boundary. If raw lies 1 MB past one, head is 1 MB and tail 1 MB, and
    // both are unmapped; if raw is already aligned, head is 0 and tail 2 MB.
    const auto base = (reinterpret_cast<uintptr_t>(raw) + BlockBytes - 1) & ~uintptr_t(BlockBytes - 1);
    const auto head = base - reinterpret_cast<uintptr_t>(raw);
    if (head)
        munmap(raw, head);
    const size_t tail = BlockBytes - head;
    if (tail)
        munmap(reinterpret_cast<void*>(base + BlockBytes), tail);
    madvise(reinterpret_cast<void*>(base), BlockBytes, MADV_HUGEPAGE);
    // Inserted in order because inPool does a binary search.
    p.blocks.insert(std::upper_bound(p.blocks.begin(), p.blocks.end(), base), base);
    p.bump = reinterpret_cast<char*>(base);
    p.bumpLeft = BlockBytes;
    return true;
}

bool inPool(Pool& p, const void* ptr)
{
    // Blocks are aligned to their own size, so clearing the low bits of any address inside one
    // gives its base.
    const auto base = reinterpret_cast<uintptr_t>(ptr) & ~uintptr_t(BlockBytes - 1);
    return std::binary_search(p.blocks.begin(), p.blocks.end(), base);
}

} // namespace

bool CellPoolEnabled()
{
    int v = g_enabled.load(std::memory_order_relaxed);
    if (v < 0) {
        v = (!Sanitized && qgetenv("QV_CELL_POOL") != "0") ? 1 : 0;
        g_enabled.store(v, std::memory_order_relaxed);
    }
    return v == 1;
}

void SetCellPoolEnabled(bool on)
{
    g_enabled.store(on && !Sanitized ? 1 : 0, std::memory_order_relaxed);
}

void* CellPoolAllocate(size_t size)
{
    // 40 bytes become a 48-byte slot; 513 become 528, which is over MaxSlot and goes to the heap.
    const size_t slot = (size + Granule - 1) / Granule * Granule;
    if (!CellPoolEnabled() || slot > MaxSlot)
        return ::operator new(size);
    Pool& p = pool();
    const std::lock_guard<std::mutex> guard(p.lock);
    auto& list = p.free[slot / Granule];
    if (!list.empty()) {
        void* r = list.back();
        list.pop_back();
        return r;
    }
    // A new block replaces the bump pointer, so what was left of the old block is given up.
    if (p.bumpLeft < slot && !newBlock(p))
        throw std::bad_alloc();
    void* r = p.bump;
    p.bump += slot;
    p.bumpLeft -= slot;
    return r;
}

void CellPoolFree(void* ptr, size_t size) noexcept
{
    if (!ptr)
        return;
    // Must be the size given at allocation, since it picks the free list the slot joins.
    const size_t slot = (size + Granule - 1) / Granule * Granule;
    Pool& p = pool();
    {
        const std::lock_guard<std::mutex> guard(p.lock);
        if (slot <= MaxSlot && inPool(p, ptr)) {
            try {
                p.free[slot / Granule].push_back(ptr);
            } catch (...) {
                // out of memory for the free list: the slot is simply not reused
            }
            return;
        }
    }
    ::operator delete(ptr);
}

void* TWorksheetCell::operator new(size_t size)
{
    return CellPoolAllocate(size);
}

void TWorksheetCell::operator delete(void* p, size_t size) noexcept
{
    CellPoolFree(p, size);
}
