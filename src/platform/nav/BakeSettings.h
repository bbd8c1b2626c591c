#pragma once

namespace nav {

/// Voxel and agent settings of a navigation-mesh bake. Lengths in metres, angles in degrees.
/// The agent values shape the mesh itself (headroom, step height, the band kept clear of walls); a
/// crowd agent may be narrower or wider, but the mesh only keeps `agentRadius` away from walls.
struct BakeSettings {
    /// Horizontal voxel size, > 0. Smaller is finer and slower (bake time grows with its inverse square).
    float cellSize = 0.2f;
    /// Vertical voxel size, > 0. The mesh surface sits up to one cell height above the real floor.
    float cellHeight = 0.1f;
    /// Headroom an agent needs, > 0. Floor under a lower ceiling is not walkable.
    float agentHeight = 1.8f;
    /// Band kept clear along walls and ledges, >= 0. Points inside it are off the mesh.
    float agentRadius = 0.4f;
    /// Highest step an agent walks up or down, >= 0.
    float agentMaxClimb = 0.4f;
    /// Steepest walkable slope, in [0, 90).
    float agentMaxSlope = 45.0f;
    /// Isolated walkable patches smaller than this many cells squared are dropped, >= 0.
    int regionMinSize = 8;
    /// Patches smaller than this many cells squared merge into a neighbour when they can, >= 0.
    int regionMergeSize = 20;
    /// Longest polygon edge along a wall, metres; 0 means no limit.
    float edgeMaxLength = 12.0f;
    /// How far a simplified wall outline may stray from the voxels, in cells, >= 0.
    float edgeMaxError = 1.3f;
    /// Spacing of height samples in the surface detail, in cells; below 0.9 the detail follows only the
    /// polygon outlines.
    float detailSampleDistance = 6.0f;
    /// How far the surface detail may stray from the voxels, in cell heights, >= 0.
    float detailSampleMaxError = 1.0f;
    /// Largest grid side in cells. The bounds cover all input, so one stray triangle far away can
    /// blow the grid up; beyond this the bake fails instead of eating memory.
    int maxGridSide = 2048;

    bool operator==(const BakeSettings&) const = default;
};

}  // namespace nav
