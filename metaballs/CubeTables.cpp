#include "CubeTables.h"

std::uint8_t faceNeighbourTable[256];

namespace {

// Corners of face k, as a case-index mask, in the bit order of faceNeighbourTable.
constexpr std::uint8_t faceCornerMasks[6] = {
    0x66,  // x = 1: corners 1, 2, 5, 6
    0x99,  // x = 0: corners 0, 3, 4, 7
    0xF0,  // y = 1: corners 4, 5, 6, 7
    0x0F,  // y = 0: corners 0, 1, 2, 3
    0xCC,  // z = 1: corners 2, 3, 6, 7
    0x33,  // z = 0: corners 0, 1, 4, 5
};

}  // namespace

void buildNeighbourTable() {
    for (int c = 0; c < 256; ++c) {
        std::uint8_t flags = 0;
        for (int k = 0; k < 6; ++k) {
            int m = c & faceCornerMasks[k];
            if (m != 0 && m != faceCornerMasks[k]) flags |= std::uint8_t(1u << k);
        }
        faceNeighbourTable[c] = flags;
    }
}
