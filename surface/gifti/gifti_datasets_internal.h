// What the GIFTI dataset modules share among themselves (not for callers):
// the codes of the GIFTI intents and data types they convert.
#pragma once

namespace gifti_datasets_internal {

inline constexpr int kIntentNodeIndex = 2002;
inline constexpr int kIntentLabel = 1002;
inline constexpr int kIntentTimeSeries = 2001;
inline constexpr int kUint8 = 2, kInt16 = 4, kInt32 = 8, kFloat32 = 16, kComplex64 = 32, kFloat64 = 64, kInt8 = 256,
                     kUint16 = 512, kUint32 = 768, kInt64 = 1024, kUint64 = 1280;

}  // namespace gifti_datasets_internal
