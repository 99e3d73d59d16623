// A rotation of a matrix's columns: products added and subtracted in pairs, which a compiler
// contracts into fused multiply-adds when allowed, and which GCC's vectoriser fuses even when
// contraction is off.
void rotateColumns(double* m, double c, double s)
{
    for (int i = 0; i < 4; ++i) {
        const double a = m[4 * i];
        const double b = m[4 * i + 1];
        m[4 * i] = a * c - b * s;
        m[4 * i + 1] = b * c + a * s;
    }
}
