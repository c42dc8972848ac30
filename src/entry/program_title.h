#pragma once

namespace tesma {

// ProgramTitle, the name the program's windows carry in their captions.
inline constexpr char kProgramTitle[] = "テスマ2";

}  // namespace tesma
