#pragma once
// The fill limit of a frame: the time to cover as many pixels as the frame
// shows with the simplest fast drawing there is. One program that samples a
// texture and multiplies it by a colour (no cut-off, nothing else), straight
// alpha blending on, one screen-sized half-transparent texture, full-screen
// quads and a last partial one, into the game view. Needs the GL context of
// the run current.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace rl::bench {

class FillLimit {
public:
    FillLimit(int width, int height) : width_(width), height_(height) {
        const char* vs = "#version 300 es\n"
                         "layout(location = 0) in vec2 aPosition;\n"
                         "out vec2 vUv;\n"
                         "void main() { vUv = aPosition * 0.5 + 0.5; gl_Position = vec4(aPosition, 0.0, 1.0); }\n";
        const char* fs = "#version 300 es\n"
                         "precision mediump float;\n"
                         "in vec2 vUv;\n"
                         "uniform sampler2D uTexture;\n"
                         "uniform vec4 uColor;\n"
                         "out vec4 outColor;\n"
                         "void main() { outColor = texture(uTexture, vUv) * uColor; }\n";
        program_ = glCreateProgram();
        for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            GLuint sh = glCreateShader(type);
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            glAttachShader(program_, sh);
            glDeleteShader(sh);
        }
        glLinkProgram(program_);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) std::fprintf(stderr, "fill limit: the program did not link\n");
        colour_ = glGetUniformLocation(program_, "uColor");
        std::vector<unsigned char> px(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = static_cast<unsigned char>(i / 4 % 251);
            px[i + 1] = 200;
            px[i + 2] = static_cast<unsigned char>(i / 4 / width % 253);
            px[i + 3] = 128;
        }
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
    }
    ~FillLimit() {
        glDeleteProgram(program_);
        glDeleteTextures(1, &texture_);
        glDeleteBuffers(1, &vbo_);
        glDeleteVertexArrays(1, &vao_);
    }
    FillLimit(const FillLimit&) = delete;
    FillLimit& operator=(const FillLimit&) = delete;

    // Covers `screens` screens of pixels of the framebuffer (whole screens,
    // then a band of the rest). Does not wait for the GPU.
    void Draw(unsigned framebuffer, double screens) {
        std::vector<float> v;
        for (double left = screens; left > 1e-6; left -= 1) {
            const float top = -1 + 2 * static_cast<float>(std::min(left, 1.0));
            const float q[] = {-1, -1, 1, -1, 1, top, -1, -1, 1, top, -1, top};
            v.insert(v.end(), q, q + 12);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width_, height_);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program_);
        glUniform4f(colour_, 1, 1, 1, 0.9f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 2));
        glBindVertexArray(0);
    }

private:
    int width_, height_;
    GLuint program_ = 0, texture_ = 0, vao_ = 0, vbo_ = 0;
    GLint colour_ = -1;
};

}  // namespace rl::bench
