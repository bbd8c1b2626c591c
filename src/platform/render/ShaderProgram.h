#pragma once
#include <string>

#include "platform/engine/Result.h"
#include "platform/render/GlApi.h"

namespace render {

/// A linked vertex and fragment shader. The sources are written without a version line: the API's
/// line is put in front, so one source serves the desktop and the phone. Needs a current context;
/// `Release` before the context goes.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram() = default;  // the GL objects are freed by Release, while the context lives
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Compiles and links, or says why not, naming the program and the compiler's log.
    engine::Result<void> Build(GlApi api, const std::string& name, const char* vertexSource,
                               const char* fragmentSource);
    void Release();
    void Use() const;
    /// The uniform's location, -1 when the program has none by that name (setting -1 does nothing).
    int Uniform(const char* name) const;
    unsigned Id() const { return program; }

private:
    unsigned program = 0;
};

}  // namespace render
