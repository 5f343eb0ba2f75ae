#pragma once
// The allocator of worksheet cells: fixed-size slots in 2 MB blocks marked
// for transparent huge pages. On virtual machines a first touch of a 4 KB
// page can cost tens of microseconds, which dominates building the cells
// of a large sheet; huge pages fault 512 times less often. Freed slots are
// kept for the next cells. Off in sanitizer builds (their checks need the
// plain heap) and when switched off; cells made either way are freed right.
#include <cstddef>

// AddressSanitizer builds, whose checks need every object in an
// allocation of its own.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSanitizedBuild = true;
#else
inline constexpr bool AddressSanitizedBuild = false;
#endif
#else
inline constexpr bool AddressSanitizedBuild = false;
#endif

void* CellPoolAllocate(size_t size);
void CellPoolFree(void* p, size_t size) noexcept;
// The off switch (also QV_CELL_POOL=0); cells made before keep their origin.
void SetCellPoolEnabled(bool on);
bool CellPoolEnabled();
