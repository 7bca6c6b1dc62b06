#pragma once
// Points and vectors in Angstrom. Every sum is written in the order the
// placement rules state it, so results are reproducible to the last bit
// (the build forbids contraction into fused multiply-adds).
#include <cmath>

namespace adductprep {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(Vec3 a, double f) { return {a.x * f, a.y * f, a.z * f}; }
constexpr Vec3 operator/(Vec3 a, double f) { return {a.x / f, a.y / f, a.z / f}; }

constexpr double dot(Vec3 a, Vec3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double length(Vec3 v) { return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z); }

// Componentwise division by the length (not multiplication by its inverse).
inline Vec3 unit(Vec3 v) { return v / length(v); }

inline double distance(double x1, double y1, double z1, double x2, double y2, double z2) {
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    const double dz = z1 - z2;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

inline double distance(Vec3 a, Vec3 b) { return distance(a.x, a.y, a.z, b.x, b.y, b.z); }

inline bool is_finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace adductprep
