#pragma once

namespace render {

/// Which OpenGL the window asks for. The desktop uses 3.3 core; the phone build uses ES 3.0, and
/// tests ask for it to prove that the shaders stay inside what ES 3.0 accepts.
enum class GlApi { Core33, Es30 };

/// The shader version line for the API ("#version 330 core" or "#version 300 es").
inline const char* ShaderVersionLine(GlApi api) {
    return api == GlApi::Es30 ? "#version 300 es\n" : "#version 330 core\n";
}

}  // namespace render
