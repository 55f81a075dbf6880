// The floor the whole-program figures are read against: a bare SDL2 +
// GLES2 program that decodes the given pictures, uploads them, draws each
// once as a quad and swaps, then waits for the window to close. It prints
// the same first-frame line as `latchkey play --first-frame-report`.
//
//   latchkey_floor [--frames N] PICTURE...
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stb/stb_image.h>
#include <string>
#include <vector>

namespace {

// Measures the time from static initialisation to the return of the first buffer swap, then idles
// on SDL events. The GL context has to exist before the shaders and textures are made; the texture
// names gathered while loading are what the draw lambda walks, at the first frame and at each
// later exposure. Failing to get SDL video, a window or a context ends the program with status 2.
double monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Set during static initialisation, before main runs, so SDL's start-up, decoding and uploading
// all fall inside the reported time.
const double kStarted = monotonic_ms();

GLuint shader(GLenum kind, const char* src) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = -1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // As the last argument, with no number after it, --frames is taken for a picture's file
        // name.
        if (a == "--frames" && i + 1 < argc) frames = std::atol(argv[++i]);
        else files.push_back(a);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!w) return 2;
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) return 2;
    SDL_GL_SetSwapInterval(1);

    const GLuint p = glCreateProgram();
    glAttachShader(p, shader(GL_VERTEX_SHADER,
                             "attribute vec2 a_pos; attribute vec2 a_uv; varying vec2 v_uv;"
                             "void main() { v_uv = a_uv; gl_Position = vec4(a_pos, 0.0, 1.0); }"));
    glAttachShader(p, shader(GL_FRAGMENT_SHADER,
                             "precision mediump float; uniform sampler2D u_tex; varying vec2 v_uv;"
                             "void main() { gl_FragColor = texture2D(u_tex, v_uv); }"));
    // Locations bound by name take effect only at the next link, so these come before
    // glLinkProgram.
    glBindAttribLocation(p, 0, "a_pos");
    glBindAttribLocation(p, 1, "a_uv");
    glLinkProgram(p);
    glUseProgram(p);

    std::vector<GLuint> textures;
    for (const std::string& f : files) {
        int tw = 0, th = 0, n = 0;
        unsigned char* px = stbi_load(f.c_str(), &tw, &th, &n, 4);
        // A file that can't be decoded is skipped, so the printed count can be lower than the
        // number of names given.
        if (!px) continue;
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // The default minifying filter needs mipmaps, and none are uploaded. In ES 2 a picture
        // whose sides aren't powers of two also needs clamped wrapping to be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        stbi_image_free(px);
        textures.push_back(t);
    }

    // Each corner is x, y, u, v: four floats, hence the stride of 16 bytes. The decoder's first
    // row is the picture's top and lands at v = 0, so the lower corners take v = 1.
    const float quad[] = {-0.5f, -0.5f, 0, 1, 0.5f, -0.5f, 1, 1, 0.5f, 0.5f, 1, 0, -0.5f, 0.5f, 0, 0};
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    auto draw = [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (GLuint t : textures) {
            glBindTexture(GL_TEXTURE_2D, t);
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        }
        SDL_GL_SwapWindow(w);
    };
    draw();
    const double now = monotonic_ms();
    std::printf("first frame: %.1f ms after start (monotonic %.1f ms), %zu pictures\n", now - kStarted, now,
                textures.size());
    // Output to a pipe is buffered, so without the flush a reader would wait for the line until
    // exit.
    std::fflush(stdout);

    // Idle like a still game: sleep until an event, redraw on exposure.
    long drawn = 1;
    // With --frames 3, drawn starts at 1 and two waits of 16 ms without an event end the loop;
    // handled events don't count. With no limit a timeout just waits again.
    for (bool quit = false; !quit && (frames < 0 || drawn < frames);) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, frames < 0 ? 1000 : 16)) {
            if (frames >= 0) ++drawn;
            continue;
        }
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) draw();
    }
    return 0;
}
