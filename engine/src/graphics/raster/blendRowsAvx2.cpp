// The blend loops with 32-byte vectors. This unit alone is compiled for AVX2 and runs only
// where the processor has it; it includes nothing with external inline functions, so no AVX2
// code can stand in for a function the rest of the program shares.
#include "graphics/raster/blendKernels.h"

int blendRun32Avx2(uint8_t* d, int n, uint32_t color, int a, uint32_t colour)
{
    return BlendKernels<32>::run32(d, n, color, a, colour);
}

int blendRun16Avx2(uint8_t* d, int n, uint32_t color, int a, const Fields16& f)
{
    return BlendKernels<32>::run16(d, n, color, a, f);
}

int blendMaskedRow32Avx2(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity, uint32_t colour)
{
    return BlendKernels<32>::maskedRow32(d, s, m, n, opacity, colour);
}

int blendMaskedRow16Avx2(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int opacity, const Fields16& f)
{
    return BlendKernels<32>::maskedRow16(d, s, m, n, opacity, f);
}
