/*
 * Turns a pair of GLSL sources into a linked GL program and holds its id. Build compiles the
 * vertex stage, then the fragment stage, and links them; a failure at any step comes back in the
 * result with the GL log. After a failed build the id is 0, which Release and Uniform test for.
 */
#include "platform/render/ShaderProgram.h"

#include <epoxy/gl.h>

#include <vector>

namespace render {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null, so a length of 1 is an empty log.
    if (length <= 1) return "(no log)";
    std::vector<char> log(std::size_t(length), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    std::string text(log.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

GLuint Compile(GLenum kind, GlApi api, const char* body, std::string& error) {
    const char* parts[2] = {ShaderVersionLine(api), body};
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

engine::Result<void> ShaderProgram::Build(GlApi api, const std::string& name, const char* vertexSource,
                                          const char* fragmentSource) {
    using Result = engine::Result<void>;
    Release();
    std::string why;
    GLuint vs = Compile(GL_VERTEX_SHADER, api, vertexSource, why);
    // Skipped when the vertex stage failed, so `why` keeps that stage's log.
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, api, fragmentSource, why) : 0;
    if (!vs || !fs) {
        // Only the vertex shader can be left here: Compile deletes the one that failed.
        if (vs) glDeleteShader(vs);
        return Result::Fail("render: the " + name + " program does not compile: " + why);
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Both are still attached, so GL only marks them now and frees them with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        // Worded before Release(), which may change what the library reports.
        const std::string problem =
            "render: the " + name + " program does not link: " + InfoLog(program, true);
        Release();
        return Result::Fail(problem);
    }
    return {};
}

void ShaderProgram::Release() {
    if (program) glDeleteProgram(program);
    // Zeroed so that a second Release does nothing and Uniform answers -1.
    program = 0;
}

void ShaderProgram::Use() const {
    glUseProgram(program);
}

int ShaderProgram::Uniform(const char* name) const {
    return program ? glGetUniformLocation(program, name) : -1;
}

}  // namespace render
