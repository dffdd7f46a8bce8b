// 4 x 4 matrices in the row-vector convention: a point p is transformed as p x M.
#include <cstring>

#include "platform/Graphics.h"

// Builds and combines transforms; the translation and projection builders start from identity and
// set only the elements that differ.
void MatrixIdentity(Matrix4* out) {
    std::memset(out, 0, sizeof(*out));
    for (int i = 0; i < 4; ++i) {
        out->m[i][i] = 1.0f;
    }
}

void MatrixTranslation(Matrix4* out, float x, float y, float z) {
    MatrixIdentity(out);
    // Row 3 is added to x, y, z when the point's w is 1.
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
}

void MatrixOrthoLH(Matrix4* out, float width, float height, float zn, float zf) {
    MatrixIdentity(out);
    out->m[0][0] = 2.0f / width;
    out->m[1][1] = 2.0f / height;
    // Depth becomes (z - zn) / (zf - zn): with zn 1 and zf 101, z 51 gives 0.5. Equal planes
    // divide by zero.
    out->m[2][2] = 1.0f / (zf - zn);
    out->m[3][2] = zn / (zn - zf);
}

void MatrixMultiply(Matrix4* out, const Matrix4& a, const Matrix4& b) {
    // Built aside so that out may be a or b; p x out applies a first, then b.
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[i][k] * b.m[k][j];
            }
            r.m[i][j] = sum;
        }
    }
    *out = r;
}
