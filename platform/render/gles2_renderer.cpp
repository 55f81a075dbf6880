#include "platform/render/gles2_renderer.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/base/log.h"

namespace lk {

namespace {

// Positions arrive in world units (or pixels for the cursor) and one
// scale-and-offset takes them to clip space, so the shader does no matrix
// work; z is the quad's depth, already in clip space.
// a_corner: the corner in quad space (-1..1); a_share: the share of a turn
// drawn. Both arrive as normalised integers, which keeps a vertex small.
const char* kVertexShader = R"(
attribute vec3 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
attribute vec2 a_corner;
attribute float a_share;
uniform vec4 u_xform;
varying vec2 v_uv;
varying vec4 v_color;
varying vec3 v_sweep;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_sweep = vec3(a_corner, a_share);
    gl_Position = vec4(a_pos.xy * u_xform.xy + u_xform.zw, a_pos.z, 1.0);
}
)";

// A radial fill keeps the fragments whose angle, clockwise from the top of
// the quad, lies within the drawn share. Texture coordinates on an atlas
// page need more than half floats to address single texels.
const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_tex;
// u_cut < 0 draws; u_cut >= 0 marks a mask's shape in the stencil, its
// nearly transparent texels left out.
uniform float u_cut;
varying vec2 v_uv;
varying vec4 v_color;
varying vec3 v_sweep;
void main() {
    if (v_sweep.z < 1.0) {
        float a = atan(v_sweep.x, v_sweep.y);
        if (a < 0.0) a += 6.2831853;
        if (a > v_sweep.z * 6.2831853) discard;
    }
    vec4 c = texture2D(u_tex, v_uv) * v_color;
    if (c.a <= u_cut) discard;
    gl_FragColor = c;
}
)";

// What most quads need: the texel times the tint.
const char* kPlainFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_tex, v_uv) * v_color;
}
)";

// A mask texel belongs to the shape when its alpha is above one half: byte 127 (0.498) is
// discarded by the shader, 128 (0.502) marks the stencil.
constexpr float kMaskCut = 0.5f;

// Batches in screen pixels (the overlay and the cursor), not world units.
constexpr int kCursorClip = -2;
constexpr std::uint64_t kSweepEvery = 120;        // frames between looks for dead pictures
// Looked at on sweep frames alone: a texture last drawn in frame 10 survives the sweep at 600 (590
// frames unused) and goes at 720 (710 frames).
constexpr std::uint64_t kKeepUnusedFrames = 600;  // a live picture off screen keeps its texture this long

// Returns 0, which GL never gives to a real shader, when the source does not compile. The log has
// to be read before the shader is deleted; a null `error` just drops the text.
GLuint compile(GLenum kind, const char* source, std::string* error) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Rounds to the nearest byte, so 0.5 becomes 127.5 and then 128. The two tests come first because
// a value outside 0 to 1 would wrap in the cast.
std::uint8_t unit_byte(float v) {
    if (!(v > 0)) return 0;  // NaN too
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Links the shared vertex shader with `fragment`; 0 with `error` filled.
GLuint link_program(const char* fragment, std::string* error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vs) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindAttribLocation(p, 0, "a_pos");
    glBindAttribLocation(p, 1, "a_uv");
    glBindAttribLocation(p, 2, "a_color");
    glBindAttribLocation(p, 3, "a_corner");
    glBindAttribLocation(p, 4, "a_share");
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("shader program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace

Gles2Renderer::~Gles2Renderer() { release(); }

bool Gles2Renderer::init(std::string* error) {
    release();
    const GLuint p = link_program(kFragmentShader, error);
    if (!p) return false;
    const GLuint plain = link_program(kPlainFragmentShader, error);
    if (!plain) {
        glDeleteProgram(p);
        return false;
    }
    program_ = p;
    plain_ = plain;
    plain_xform_ = glGetUniformLocation(plain, "u_xform");
    plain_tex_ = glGetUniformLocation(plain, "u_tex");
    loc_pos_ = 0;
    loc_uv_ = 1;
    loc_color_ = 2;
    loc_corner_ = 3;
    loc_share_ = 4;
    loc_xform_ = glGetUniformLocation(p, "u_xform");
    loc_tex_ = glGetUniformLocation(p, "u_tex");
    loc_cut_ = glGetUniformLocation(p, "u_cut");

    // Every batch starts at vertex 0 of its own attribute window, so one
    // index pattern serves them all.
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(kMaxBatchQuads) * 6);
    for (int q = 0; q < kMaxBatchQuads; ++q) {
        const auto b = static_cast<std::uint16_t>(q * 4);
        std::uint16_t* i = &indices[static_cast<std::size_t>(q) * 6];
        i[0] = b;
        i[1] = static_cast<std::uint16_t>(b + 1);
        i[2] = static_cast<std::uint16_t>(b + 2);
        i[3] = b;
        i[4] = static_cast<std::uint16_t>(b + 2);
        i[5] = static_cast<std::uint16_t>(b + 3);
    }
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &vbo_);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    max_texture_size_ = max_size > 0 ? max_size : 2048;
    reset_atlas();

    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(err) + " while setting up the renderer";
        release();
        return false;
    }
    return true;
}

// Leaves nothing for release() to delete, so the next init() starts afresh. Pictures are uploaded
// again when they are next drawn.
void Gles2Renderer::context_lost() {
    // The names died with the context: forget them without deleting.
    textures_.clear();
    reset_atlas();
    white_ = vbo_ = ibo_ = program_ = plain_ = 0;
}

// Page numbers index both pages_ and the packer, so the two are always reset together. No texture
// is deleted here: the caller has already deleted the pages or given them up.
void Gles2Renderer::reset_atlas() {
    pages_.clear();
    const int largest = max_texture_size_ > 0 ? std::min(kAtlasMaxPageSize, max_texture_size_) : kAtlasMaxPageSize;
    packer_ = AtlasPacker(kAtlasFirstPageSize, largest, kAtlasPadding, kAtlasWhite);
}

// An emptied page keeps its slot with id 0, so the numbers held by textures on other pages do not
// shift; such slots are not counted.
int Gles2Renderer::atlas_page_count() const {
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.id != 0; }));
}

void Gles2Renderer::release() {
    if (!program_ && !vbo_ && textures_.empty()) return;
    // A picture on a page carries a copy of the page's id. Just the textures with a page of -1 own
    // theirs; the pages are deleted once each in the loop below.
    for (auto& [key, t] : textures_)
        if (t.page < 0) glDeleteTextures(1, &t.id);
    textures_.clear();
    for (const Page& p : pages_)
        if (p.id) glDeleteTextures(1, &p.id);
    reset_atlas();
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
    if (plain_) glDeleteProgram(plain_);
    white_ = vbo_ = ibo_ = program_ = plain_ = 0;
}

namespace {

// Works on whichever texture is bound, so the caller binds first.
void set_sampling() {
    // No mipmaps and clamped edges: what GLES2 allows for any picture size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// Reserves a rectangle and records it in `t`, but uploads none of the picture's pixels;
// upload_to_page() does that. When the packer refuses the size, `t` is left as it was.
bool Gles2Renderer::place_on_page(Texture& t, int width, int height) {
    const std::optional<AtlasPacker::Place> at = packer_.place(width, height);
    if (!at) return false;
    if (static_cast<std::size_t>(at->page) >= pages_.size()) pages_.resize(static_cast<std::size_t>(at->page) + 1);
    Page& page = pages_[static_cast<std::size_t>(at->page)];
    // Id 0 means a page that is new or was emptied. The packer may restart an emptied page at
    // another size, so the texture is made to the size it reports now.
    if (page.id == 0) {
        const int size = packer_.page_size(at->page);
        page.size = size;
        glGenTextures(1, &page.id);
        glBindTexture(GL_TEXTURE_2D, page.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        set_sampling();
        // The white square with its padding, for solid quads drawn between pictures.
        const int side = kAtlasWhite + 2 * kAtlasPadding;
        const std::vector<std::uint8_t> white(static_cast<std::size_t>(side) * side * 4, 255);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
        page.pictures = 0;
    }
    // Counts pictures and not the white square, so the count reaches 0 when the last picture
    // leaves.
    ++page.pictures;
    page.last_used = frame_;
    t.page = at->page;
    t.x = at->x;
    t.y = at->y;
    t.width = width;
    t.height = height;
    t.id = page.id;
    return true;
}

// Gives up the picture's rectangle. The space is not reused while other pictures remain on the
// page; when the last one leaves, the texture is deleted and the packer may start the page again.
void Gles2Renderer::leave_page(Texture& t) {
    if (t.page < 0) return;
    Page& page = pages_[static_cast<std::size_t>(t.page)];
    if (--page.pictures <= 0) {
        glDeleteTextures(1, &page.id);
        page = Page{};
        packer_.clear_page(t.page);
    }
    t.page = -1;
    // The id must be forgotten too: texture_for() deletes a leftover id when it moves a picture to
    // a page, and that would take the texture from the other pictures here.
    t.id = 0;
}

void Gles2Renderer::upload_to_page(const Texture& t, const Image& image) {
    // The picture with its edge texels repeated kAtlasPadding times all
    // round: linear filtering at its border then reads what a clamped
    // texture of its own would give.
    const int p = kAtlasPadding, w = image.width, h = image.height, pw = w + 2 * p, ph = h + 2 * p;
    padded_.resize(static_cast<std::size_t>(pw) * ph * 4);
    const auto src_row = [&](int y) {
        return &image.rgba[static_cast<std::size_t>(std::clamp(y - p, 0, h - 1)) * w * 4];
    };
    for (int y = 0; y < ph; ++y) {
        const std::uint8_t* src = src_row(y);
        std::uint8_t* dst = &padded_[static_cast<std::size_t>(y) * pw * 4];
        for (int x = 0; x < p; ++x) std::memcpy(dst + x * 4, src, 4);
        std::memcpy(dst + p * 4, src, static_cast<std::size_t>(w) * 4);
        for (int x = p + w; x < pw; ++x) std::memcpy(dst + x * 4, src + (w - 1) * 4, 4);
    }
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, t.x - p, t.y - p, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, padded_.data());
}

Gles2Renderer::TextureRef Gles2Renderer::texture_for(const Picture& picture) {
    const int width = picture->width(), height = picture->height();
    if (width <= 0 || height <= 0) return {};
    if (width > max_texture_size_ || height > max_texture_size_) {
        if (!warned_too_big_) {
            log_warning("picture '" + picture->name + "' (" + std::to_string(width) + "x" + std::to_string(height) +
                        ") is larger than this GPU's textures (" + std::to_string(max_texture_size_) + "); not drawn");
            warned_too_big_ = true;
        }
        return {};
    }
    Texture& t = textures_[picture.get()];
    // An expired owner means the address was reused by a new picture.
    const Image* held = picture->image.get();
    const bool reused = t.owner.expired();
    const bool stale = t.id == 0 || reused || t.image != held || t.revision != picture->revision;
    t.last_used = frame_;
    const auto ref = [&]() -> TextureRef {
        if (t.page < 0) return {t.id, 0, 0, 1, 1, t.opaque};
        pages_[static_cast<std::size_t>(t.page)].last_used = frame_;
        const float size = static_cast<float>(pages_[static_cast<std::size_t>(t.page)].size);
        return {t.id,
                static_cast<float>(t.x) / size,
                static_cast<float>(t.y) / size,
                static_cast<float>(t.width) / size,
                static_cast<float>(t.height) / size,
                t.opaque};
    };
    if (!stale) return ref();
    // A picture file is decoded here at the latest (or waited for).
    const std::shared_ptr<const Image> pixels = picture->pixels();
    const Image* image = pixels.get();
    if (!image || image->width != width || image->height != height ||
        image->rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        if (t.id == 0) textures_.erase(picture.get());
        return {};
    }
    // The scene's small picture files share pages; pictures made at run
    // time (captures, downloads, text) change or come and go, and keep
    // textures of their own.
    const bool shared = atlas_enabled_ && !picture->image && picture->file && packer_.fits(width, height);
    if (t.page >= 0 && (reused || !shared || t.width != width || t.height != height)) leave_page(t);
    if (shared && t.page < 0) {
        if (t.id) glDeleteTextures(1, &t.id);
        t.id = 0;
        place_on_page(t, width, height);
    }
    t.owner = picture;
    t.image = held;
    t.revision = picture->revision;
    // Clamped edges (and a page's repeated ones) sample only the picture's
    // own texels, so without a transparent one it draws opaque everywhere.
    t.opaque = true;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    for (std::size_t i = 3; i < bytes && t.opaque; i += 4) t.opaque = image->rgba[i] == 255;
    if (t.page >= 0) {
        upload_to_page(t, *image);
    } else {
        if (t.id == 0) glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->rgba.data());
        set_sampling();
    }
    ++stats_.texture_uploads;
    // The GPU has them now; a lost context reads the file again.
    picture->release_pixels();
    return ref();
}

void Gles2Renderer::sweep_textures() {
    // A page goes as a whole once none of its pictures has been drawn for a
    // while; a picture nobody holds leaves its page at once.
    std::vector<bool> page_unused(pages_.size());
    for (std::size_t i = 0; i < pages_.size(); ++i)
        page_unused[i] = pages_[i].id != 0 && frame_ - pages_[i].last_used > kKeepUnusedFrames;
    for (auto it = textures_.begin(); it != textures_.end();) {
        Texture& t = it->second;
        const bool unused =
            t.page >= 0 ? page_unused[static_cast<std::size_t>(t.page)] : frame_ - t.last_used > kKeepUnusedFrames;
        if (t.owner.expired() || unused) {
            if (t.page >= 0) leave_page(t);
            else glDeleteTextures(1, &t.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void Gles2Renderer::push_quad(const Vec2 corners[4], float z, float u0, float v0, float u1, float v1, Color c,
                              TextureRef tex, int clip, float sweep) {
    const std::uint8_t r = unit_byte(c.r), g = unit_byte(c.g), b = unit_byte(c.b), a = unit_byte(c.a);
    const bool joins = batches_.size() > pass_start_;
    if (tex.id == white_ && joins && batches_.back().clip == clip) {
        // A solid quad after a page's pictures takes that page's white
        // texels and stays in their draw call.
        const unsigned last = batches_.back().texture;
        for (const Page& p : pages_) {
            if (p.id != last || last == 0) continue;
            const float centre = (kAtlasPadding + kAtlasWhite * 0.5f) / static_cast<float>(p.size);
            tex = {last, centre, centre, 0, 0};
            break;
        }
    }
    const unsigned texture = tex.id;
    const float us[4] = {tex.u0 + u0 * tex.su, tex.u0 + u1 * tex.su, tex.u0 + u1 * tex.su, tex.u0 + u0 * tex.su};
    const float vs[4] = {tex.v0 + v1 * tex.sv, tex.v0 + v1 * tex.sv, tex.v0 + v0 * tex.sv, tex.v0 + v0 * tex.sv};
    // -128 and 127 read as -1 and 1 under either rule GL has had for
    // normalised signed bytes.
    const std::int8_t qx[4] = {-128, 127, 127, -128};
    const std::int8_t qy[4] = {-128, -128, 127, 127};
    const float share = std::isfinite(sweep) ? sweep : 1.0f;
    const auto turn = static_cast<std::uint16_t>(std::lround(std::clamp(share, 0.0f, 1.0f) * 65535.0f));
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({corners[i].x, corners[i].y, z, us[i], vs[i], r, g, b, a, qx[i], qy[i], turn});
    const int quad = static_cast<int>(vertices_.size() / 4) - 1;
    const bool radial = share < 1;
    if (joins) {
        Batch& last = batches_.back();
        if (last.texture == texture && last.clip == clip && last.count < kMaxBatchQuads) {
            ++last.count;
            last.radial = last.radial || radial;
            return;
        }
    }
    batches_.push_back({texture, clip, quad, 1, radial});
}

void Gles2Renderer::add_cursor(const DrawList& list, Vec2 pointer) {
    const DrawCursor& cur = list.cursor;
    if (!cur.picture || !cur.picture->drawable()) return;
    if (cur.mode == CursorMode::automatic && system_cursor_) return;
    const TextureRef tex = texture_for(cur.picture);
    if (!tex) return;
    // Pixel space, y down: one picture pixel per screen pixel.
    const float x0 = pointer.x - cur.hot_spot.x, y0 = pointer.y - cur.hot_spot.y;
    const float x1 = x0 + static_cast<float>(cur.picture->width());
    const float y1 = y0 + static_cast<float>(cur.picture->height());
    const Vec2 corners[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    push_quad(corners, 0, 0, 0, 1, 1, Color{}, tex, kCursorClip);
}

void Gles2Renderer::add_mask_shapes(const DrawList& list) {
    // Mask quads follow the drawn ones in the vertex buffer; they are drawn
    // one by one into the stencil when their clip comes up.
    mask_quads_.clear();
    mask_textures_.clear();
    for (std::size_t c = 0; c < list.clips.size(); ++c) {
        MaskQuads m{static_cast<int>(vertices_.size() / 4), 0, static_cast<int>(mask_textures_.size())};
        if (c < list.clip_shapes.size()) {
            const ClipShapes& r = list.clip_shapes[c];
            for (int i = r.first; i < r.first + r.count && i >= 0 && i < static_cast<int>(list.mask_shapes.size());
                 ++i) {
                const DrawItem& shape = list.mask_shapes[static_cast<std::size_t>(i)];
                if (!finite(shape.corners[0]) || !finite(shape.corners[1]) || !finite(shape.corners[2]) ||
                    !finite(shape.corners[3]))
                    continue;
                const TextureRef tex = shape.picture ? texture_for(shape.picture) : white();
                if (!tex) continue;
                const std::uint8_t white = 255;
                for (int k = 0; k < 4; ++k) {
                    const float us[4] = {shape.u0, shape.u1, shape.u1, shape.u0};
                    const float vs[4] = {shape.v1, shape.v1, shape.v0, shape.v0};
                    vertices_.push_back({shape.corners[k].x, shape.corners[k].y, 0, tex.u0 + us[k] * tex.su,
                                         tex.v0 + vs[k] * tex.sv, white, white, white, white, 0, 0, 65535});
                }
                mask_textures_.push_back(tex.id);
                ++m.count;
            }
        }
        mask_quads_.push_back(m);
    }
}

void Gles2Renderer::draw(const DrawList& list, int width, int height, std::optional<Vec2> pointer) {
    draw_view(list, list.view, width, height, pointer);
}

void Gles2Renderer::draw_view(const DrawList& list, const CameraView& view, int width, int height,
                              std::optional<Vec2> pointer) {
    stats_ = {};
    if (!ready() || width <= 0 || height <= 0) return;
    ++frame_;
    vertices_.clear();
    batches_.clear();
    pass_start_ = opaque_batches_ = 0;
    // Item k lies at depth z(k), later items nearer; the opaque pass needs
    // every item's depth apart in the target's depth buffer.
    const std::size_t n = list.items.size();
    GLint depth_bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
    const bool depth_pass = depth_bits >= 16 && n < (std::size_t{1} << (std::min(depth_bits, 24) - 2));
    const auto z = [&](std::size_t k) {
        return depth_pass ? 1.0f - 2.0f * static_cast<float>(k + 1) / static_cast<float>(n + 1) : 0.0f;
    };
    // Textures in list order, so that pictures first drawn together share
    // a page.
    item_textures_.assign(n, {});
    for (std::size_t k = 0; k < n; ++k) {
        const DrawItem& item = list.items[k];
        if (!finite(item.corners[0]) || !finite(item.corners[1]) || !finite(item.corners[2]) ||
            !finite(item.corners[3]) || (item.clip >= static_cast<int>(list.clips.size()))) {
            ++stats_.skipped_items;
            continue;
        }
        if (!(item.color.a > 0)) continue;  // fully transparent: nothing to see
        TextureRef tex = white();
        if (item.picture) {
            tex = texture_for(item.picture);
            if (!tex) {
                ++stats_.skipped_items;
                continue;
            }
        }
        if (!(item.sweep > 0)) continue;  // a radial fill at 0: nothing drawn
        item_textures_[k] = {
            tex, depth_pass && tex.opaque && unit_byte(item.color.a) == 255 && item.clip < 0 && !(item.sweep < 1)};
    }
    if (depth_pass) {
        for (std::size_t k = n; k-- > 0;) {
            const ItemTexture& it = item_textures_[k];
            if (!it.opaque) continue;
            const DrawItem& item = list.items[k];
            push_quad(item.corners, z(k), item.u0, item.v0, item.u1, item.v1, item.color, it.texture, -1);
            ++stats_.opaque_quads;
        }
        pass_start_ = opaque_batches_ = batches_.size();
    }
    for (std::size_t k = 0; k < n; ++k) {
        const ItemTexture& it = item_textures_[k];
        if (!it.texture || it.opaque) continue;
        const DrawItem& item = list.items[k];
        push_quad(item.corners, z(k), item.u0, item.v0, item.u1, item.v1, item.color, it.texture,
                  item.clip < 0 ? -1 : item.clip, item.sweep);
    }
    for (const DrawItem& item : list.overlay) {
        if (!finite(item.corners[0]) || !finite(item.corners[1]) || !finite(item.corners[2]) ||
            !finite(item.corners[3]) || !(item.color.a > 0))
            continue;
        const TextureRef tex = item.picture ? texture_for(item.picture) : white();
        if (tex) push_quad(item.corners, 0, item.u0, item.v0, item.u1, item.v1, item.color, tex, kCursorClip);
    }
    if (pointer) add_cursor(list, *pointer);
    add_mask_shapes(list);
    submit(list, view, width, height);
    if (frame_ % kSweepEvery == 0) sweep_textures();
}

// The GL state one submit's passes share, so that each batch changes only
// what differs from the last.
struct Gles2Renderer::PassState {
    std::array<float, 4> world_xform{};  // world units to clip space
    std::array<float, 4> pixel_xform{};  // window pixels (y down) to clip space
    // The view's bottom-left corner and pixels per unit: clip boxes to scissors.
    float left = 0, bottom = 0, px_per_x = 0, px_per_y = 0;
    GLint stencil_bits = 0;
    bool depth = false;        // the target has the opaque pass's depth
    bool depth_test = false;   // as now set
    unsigned program = 0;      // in use
    bool pixel_space = false;  // its transform is the pixel one
    int clip = -1;
    unsigned texture = 0;
};

void Gles2Renderer::submit(const DrawList& list, const CameraView& v, int width, int height) {
    const bool depth = opaque_batches_ > 0;
    clear_target(list, width, height, depth);
    stats_.quads = static_cast<int>(vertices_.size() / 4 - mask_textures_.size());
    if (batches_.empty()) return;
    PassState s = begin_passes(v, width, height, depth);
    draw_opaque_pass(list, s);
    draw_blended_pass(list, s);
    end_passes(depth);
}

void Gles2Renderer::clear_target(const DrawList& list, int width, int height, bool depth) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(list.clear_color.r, list.clear_color.g, list.clear_color.b, list.clear_color.a);
    if (depth) {
        // Stencil too, though each clip clears it again before use: depth
        // and stencil usually share one buffer, which a whole clear fills at
        // once where depth alone is a masked write.
        glDepthMask(GL_TRUE);
        glClearDepthf(1.0f);
        glStencilMask(0xFF);
        glClearStencil(0);
    }
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
}

Gles2Renderer::PassState Gles2Renderer::begin_passes(const CameraView& v, int width, int height, bool depth) {
    // The opaque pass writes depth without blending; the rest is tested
    // against it; the overlay and the cursor lie over everything.
    if (depth) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
    } else {
        glEnable(GL_BLEND);
    }
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(plain_);
    glUniform1i(plain_tex_, 0);
    glUseProgram(program_);
    glUniform1i(loc_tex_, 0);
    glUniform1f(loc_cut_, -1.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(loc_pos_);
    glEnableVertexAttribArray(loc_uv_);
    glEnableVertexAttribArray(loc_color_);
    glEnableVertexAttribArray(loc_corner_);
    glEnableVertexAttribArray(loc_share_);

    PassState s;
    const float hh = v.half_height > 0 ? v.half_height : 1.0f;
    const float hw = hh * (v.aspect > 0 ? v.aspect : static_cast<float>(width) / static_cast<float>(height));
    s.world_xform = {1.0f / hw, 1.0f / hh, -v.center.x / hw, -v.center.y / hh};
    s.pixel_xform = {2.0f / static_cast<float>(width), -2.0f / static_cast<float>(height), -1.0f, 1.0f};
    s.left = v.center.x - hw;
    s.bottom = v.center.y - hh;
    s.px_per_x = static_cast<float>(width) / (2 * hw);
    s.px_per_y = static_cast<float>(height) / (2 * hh);
    glGetIntegerv(GL_STENCIL_BITS, &s.stencil_bits);
    s.depth = s.depth_test = depth;
    return s;
}

void Gles2Renderer::draw_opaque_pass(const DrawList& list, PassState& s) {
    for (std::size_t i = 0; i < opaque_batches_; ++i) draw_batch(list, s, batches_[i]);
}

void Gles2Renderer::draw_blended_pass(const DrawList& list, PassState& s) {
    if (opaque_batches_ == batches_.size()) return;
    if (s.depth) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
    }
    for (std::size_t i = opaque_batches_; i < batches_.size(); ++i) draw_batch(list, s, batches_[i]);
}

void Gles2Renderer::end_passes(bool depth) {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    if (depth) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_BLEND);
    }
    glDisableVertexAttribArray(loc_pos_);
    glDisableVertexAttribArray(loc_uv_);
    glDisableVertexAttribArray(loc_color_);
    glDisableVertexAttribArray(loc_corner_);
    glDisableVertexAttribArray(loc_share_);
}

void Gles2Renderer::draw_batch(const DrawList& list, PassState& s, const Batch& b) {
    const bool want_pixels = b.clip == kCursorClip;
    if (want_pixels && s.depth_test) {
        glDisable(GL_DEPTH_TEST);
        s.depth_test = false;
    }
    const int clip = want_pixels ? -1 : b.clip;
    if (clip != s.clip) set_clip(list, s, clip);
    if (b.texture != s.texture) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        s.texture = b.texture;
    }
    use_program(s, b.radial ? program_ : plain_, want_pixels);
    draw_quads(b.first, b.count);
}

void Gles2Renderer::set_clip(const DrawList& list, PassState& s, int clip) {
    s.clip = clip;
    if (clip < 0) {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        return;
    }
    const ClipRect& r = list.clips[static_cast<std::size_t>(clip)];
    const float x0 = std::min(r.x0, r.x1), x1 = std::max(r.x0, r.x1);
    const float y0 = std::min(r.y0, r.y1), y1 = std::max(r.y0, r.y1);
    const long sx0 = std::lround((x0 - s.left) * s.px_per_x), sx1 = std::lround((x1 - s.left) * s.px_per_x);
    const long sy0 = std::lround((y0 - s.bottom) * s.px_per_y), sy1 = std::lround((y1 - s.bottom) * s.px_per_y);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(sx0), static_cast<GLint>(sy0), static_cast<GLsizei>(std::max(0L, sx1 - sx0)),
              static_cast<GLsizei>(std::max(0L, sy1 - sy0)));
    const MaskQuads* m =
        static_cast<std::size_t>(clip) < mask_quads_.size() ? &mask_quads_[static_cast<std::size_t>(clip)] : nullptr;
    if (s.stencil_bits > 0 && m && m->count > 0) draw_mask_pass(s, *m);
    else glDisable(GL_STENCIL_TEST);
}

void Gles2Renderer::draw_mask_pass(PassState& s, const MaskQuads& m) {
    // The clip's shapes mark the stencil inside its box (wherever they lie,
    // whatever opaque quad is over them); its items then draw only where
    // they marked it.
    if (s.depth_test) glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    use_program(s, program_, false);
    glUniform1f(loc_cut_, kMaskCut);
    for (int q = 0; q < m.count; ++q) {
        glBindTexture(GL_TEXTURE_2D, mask_textures_[static_cast<std::size_t>(m.first_texture + q)]);
        draw_quads(m.first_quad + q, 1);
    }
    s.texture = 0;
    glUniform1f(loc_cut_, -1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    if (s.depth_test) glEnable(GL_DEPTH_TEST);
}

void Gles2Renderer::use_program(PassState& s, unsigned program, bool pixels) {
    // Each program keeps its own uniforms: the view is set again on a switch.
    if (program == s.program && pixels == s.pixel_space) return;
    if (program != s.program) glUseProgram(program);
    glUniform4fv(program == plain_ ? plain_xform_ : loc_xform_, 1, (pixels ? s.pixel_xform : s.world_xform).data());
    s.program = program;
    s.pixel_space = pixels;
}

void Gles2Renderer::draw_quads(int first, int count) {
    const auto base = static_cast<std::uintptr_t>(first) * 4 * sizeof(Vertex);
    glVertexAttribPointer(loc_pos_, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(base + offsetof(Vertex, x)));
    glVertexAttribPointer(loc_uv_, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(base + offsetof(Vertex, u)));
    glVertexAttribPointer(loc_color_, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(base + offsetof(Vertex, r)));
    glVertexAttribPointer(loc_corner_, 2, GL_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(base + offsetof(Vertex, qx)));
    glVertexAttribPointer(loc_share_, 1, GL_UNSIGNED_SHORT, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(base + offsetof(Vertex, share)));
    glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, nullptr);
    ++stats_.draw_calls;
}

// Reads the framebuffer bound at the time of the call and returns the rows top to bottom. A size
// of zero or less gives an empty image.
Image Gles2Renderer::read_pixels(int width, int height) const {
    Image out;
    if (width <= 0 || height <= 0) return out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // GL rows run bottom to top.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from both ends inwards: with a height of 5, rows 0 and 4, then 1 and 3, while row
    // 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = &out.rgba[static_cast<std::size_t>(y) * row];
        std::uint8_t* b = &out.rgba[static_cast<std::size_t>(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return out;
}

// Draws the list into a temporary texture and reads it back; the image is empty when the size or
// the target is not usable. It goes through draw_view(), so it counts as a frame for the sweeps
// and replaces the statistics.
Image Gles2Renderer::render_to_image(const DrawList& list, int width, int height, std::optional<Vec2> pointer) {
    if (!ready() || width <= 0 || height <= 0 || width > max_texture_size_ || height > max_texture_size_) return {};
    GLint previous = 0;
    // Remembered because the caller's target need not be framebuffer 0; it is bound again at the
    // end.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    // Masks cut through the stencil; a target that cannot have one still
    // draws, with masks cut to their boxes.
    GLuint stencil = 0;
    glGenRenderbuffers(1, &stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    // Without the stencil the target may still be complete, which the second check finds out.
    // submit() then reads 0 stencil bits and uses the clip boxes alone.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    Image out;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        CameraView view = list.view;
        // The view keeps its height and takes its width from the image, so nothing is stretched.
        // An aspect of 0 or less needs no change, since submit() then uses the target's shape
        // itself.
        if (view.aspect > 0) view.aspect = static_cast<float>(width) / static_cast<float>(height);
        draw_view(list, view, width, height, pointer);
        // Must happen while the temporary framebuffer is still bound.
        out = read_pixels(width, height);
    } else {
        log_warning("offscreen target of " + std::to_string(width) + "x" + std::to_string(height) +
                    " is not usable on this GPU");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &stencil);
    glDeleteTextures(1, &tex);
    return out;
}

}  // namespace lk
