// Dynamic arrays of the language: an array object taken from the array pool,
// linked into the ring of live arrays, owning one zero-filled global-memory
// block of its elements in row-major order.
//
// Whether a 32-bit handle designates a live array is answered by the registry
// of the arrays the pool handed out, never by reading the memory it points at.
#pragma once

#include "language/vm/vm.h"

#include <cstdint>

namespace qx {

constexpr std::uint32_t kTableauVivant = 0xFF004B4F;
constexpr std::uint32_t kTableauLibere = 0xCACACACA;
constexpr int kMaxDimensionsTableau = 10;
// Largest element block an array may own.
constexpr std::uint64_t kMaxOctetsTableau = std::uint64_t(1) << 30;

class CTableauDynamique : public CMaillon {
public:
    std::uint32_t marker = kTableauVivant;
    std::uint8_t* elements = nullptr;
    std::uint32_t element_type = 0;     // type word of an element
    std::uint32_t class_or_length = 0;  // class block of objects, else the element's length
    std::uint32_t sizes[kMaxDimensionsTableau] = {};
    std::uint32_t strides[kMaxDimensionsTableau] = {};
    std::uint32_t dim_count = 0;
    std::uint32_t element_size = 0;
    std::uint16_t dynamic = 0; // 1: held through a dynamic reference; 0: belongs to a local

    // Frees the element block when one is left (elements not destroyed) and
    // unlinks the array from the ring.
    ~CTableauDynamique() override;
};

// What sizing an array's elements answers.
enum class DimTableau { Ok, NoMemory, BadSize };
// The error the interpreter raises for a refused sizing: 2604 for memory or
// an overflowing total, 2709 for a negative size.
std::uint32_t VAL_nErreurDimension(DimTableau result, const std::int32_t* sizes, std::uint32_t count);

// The ring head and the array pool, from interpreter start to shut-down.
bool VAL_bInitTableaux();
// At shut-down (abandon false): counts the arrays still alive and, in test
// mode, shows the count in a box; then ends the ring and the pool.
void VAL_vFinTableaux(bool abandon);
// Arrays alive now.
std::uint32_t VAL_nNbTableauxVivants();

// A new array with no elements yet, or nullptr: no pool, a dimension count
// outside 1..10, an element without a storage size, or object elements
// (type 19) whose class_or_length is not the slot of a live class.
CTableauDynamique* VAL_pCreeTableau(std::uint32_t element_type, std::uint32_t class_or_length,
                                    std::uint32_t dim_count, bool dynamic);
// Stores the sizes (one per dimension), computes the strides and allocates
// the zero-filled element block; object elements are constructed. Negative sizes and totals above
// kMaxOctetsTableau are refused and leave the array as it was.
DimTableau VAL_bAlloueElements(CTableauDynamique* a, VMCONTEXTE* ctx, const std::int32_t* sizes);
// Element address from 0-based indexes: 0 with the address; 1 when an index
// is not below its size (compared unsigned); 2 for more indexes than
// dimensions; 3 for fewer.
int VAL_nAdresseElement(const CTableauDynamique* a, const std::uint32_t* indexes, std::uint32_t count,
                        void** out);
// New sizes (one per dimension), keeping the elements that remain in place
// (objects dropped are destroyed, new ones constructed); refused sizes or no
// memory leave the array as it was.
DimTableau VAL_bRedimensionneTableau(CTableauDynamique* a, VMCONTEXTE* ctx, const std::int32_t* sizes);
// Releases the elements (dynamic strings given back to the string heap,
// objects destroyed) and marks the array released.
void VAL_vLibereElements(CTableauDynamique* a, VMCONTEXTE* ctx);
// Total number of elements.
std::uint32_t VAL_nNbElements(const CTableauDynamique* a);
// Deletes an array object: its block goes back to the array pool (an array
// that is no longer live is ignored).
void VAL_vDetruitTableau(CTableauDynamique* a);

// The live array a 32-bit handle designates, or nullptr (unknown, deleted or
// released).
CTableauDynamique* VAL_pTableauVivant(std::uint32_t handle);

} // namespace qx
