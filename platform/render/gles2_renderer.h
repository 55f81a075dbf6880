// The one renderer of every windowed build: draws an lk::DrawList with
// OpenGL ES 2.0 (WebGL 1 in the browser), nothing else.
//
// Quads are batched into as few draw calls as texture and clip changes
// allow; the whole frame's vertices go to the GPU in one upload. The small
// pictures of the scene's files share atlas pages, placed as they are first
// drawn (so pictures drawn together share a page, and their quads a draw
// call), each with its edge texels repeated around it so that linear
// filtering samples it as if it were a texture of its own; solid quads take
// a page's white texels. Other pictures have a texture each, made again
// when their `revision` (or image) changes. A picture file's pixels are let
// go once uploaded. Textures of pictures nobody holds any more are freed a
// few frames later, a page once none of its pictures is held or drawn. A clip is
// drawn inside its box (a scissor) and, where the target has a stencil
// buffer, only inside its mask shapes (marked in the stencil, each shape's
// nearly transparent texels left out); a radial fill is cut in the fragment
// shader. Blending is straight (non-premultiplied) alpha, colour tint times
// texel.
//
// Where the target has a depth buffer, opaque quads (a picture without a
// transparent texel, or a solid colour, at full opacity, unclipped, no
// radial fill) are drawn first, nearest first and without blending, each at
// the depth of its place in the list; the rest follow in list order, tested
// against that depth. A pixel covered by opaque quads is then shaded once,
// not once per quad over it, and the picture is the same as drawing
// everything in order.
//
// The cursor is drawn last, at the pointer, when the list asks for a
// software cursor or when the backend has no system cursor to show it.
//
// Every call needs the GL context current on the calling thread. GL
// objects are made by init() and freed by release() or the destructor.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/assets.h"
#include "platform/base/math.h"
#include "platform/draw/draw_list.h"
#include "platform/render/atlas_packer.h"

namespace lk {

struct RenderStats {
    int draw_calls = 0;
    int quads = 0;
    int texture_uploads = 0;  // this frame
    int skipped_items = 0;    // unusable items left out this frame
    int opaque_quads = 0;     // of `quads`, drawn in the opaque pass
};

class Gles2Renderer {
public:
    // Quads per draw call: 16-bit indices address at most 65536 vertices.
    static constexpr int kMaxBatchQuads = 16384;
    // Atlas pages start at the first size and double with each new page up
    // to the largest (or the GPU's largest texture, if smaller). Pages stay
    // small because a new texture costs its whole area at once (a 2048-texel
    // page takes 35 ms and 16 MiB on a software driver; 1024 a quarter).
    static constexpr int kAtlasFirstPageSize = 512;
    static constexpr int kAtlasMaxPageSize = 1024;
    // Texels of repeated edge around each picture on a page.
    static constexpr int kAtlasPadding = 2;

    Gles2Renderer() = default;
    ~Gles2Renderer();
    Gles2Renderer(const Gles2Renderer&) = delete;
    Gles2Renderer& operator=(const Gles2Renderer&) = delete;

    // Compiles the shaders and makes the buffers. False with `error` filled
    // when the context cannot run them.
    bool init(std::string* error);
    bool ready() const { return program_ != 0; }
    void release();
    // After the context was lost: forgets every GL object without freeing
    // it; init() on the new context then makes them again, textures as they
    // are next drawn (picture files are read again).
    void context_lost();

    // Whether the backend shows automatic cursors itself; when not, the
    // renderer draws them as it does software ones.
    void set_system_cursor_available(bool available) { system_cursor_ = available; }

    // Draws the frame over the bound framebuffer of `width` x `height`
    // pixels. `pointer` is the pointer in those pixels (origin top-left),
    // absent when it is outside the window.
    void draw(const DrawList& list, int width, int height, std::optional<Vec2> pointer = std::nullopt);

    // Pixels of the bound framebuffer, rows top to bottom.
    Image read_pixels(int width, int height) const;

    // Draws the list into an offscreen target of that size and returns its
    // pixels: captures at sizes other than the window's. The view keeps its
    // centre and half-height and takes the target's aspect. Empty when the
    // size is beyond what the GPU takes.
    Image render_to_image(const DrawList& list, int width, int height, std::optional<Vec2> pointer = std::nullopt);

    const RenderStats& stats() const { return stats_; }
    // Off: every picture gets a texture of its own (for comparisons);
    // takes effect for pictures not uploaded yet.
    void set_atlas_enabled(bool on) { atlas_enabled_ = on; }
    // Pictures with a texture or a place on a page, and the pages.
    std::size_t texture_count() const { return textures_.size(); }
    int atlas_page_count() const;

private:
    struct Vertex {
        float x, y, z, u, v;
        std::uint8_t r, g, b, a;
        std::int8_t qx, qy;   // corner in quad space, -128 and 127 for -1 and 1 (radial fills)
        std::uint16_t share;  // of a turn drawn, in 65535ths
    };
    // WebGL wants every attribute's stride a multiple of its type's size.
    static_assert(sizeof(Vertex) % 4 == 0);
    struct Texture {
        std::weak_ptr<const PictureAsset> owner;
        const Image* image = nullptr;
        std::uint64_t revision = 0;
        unsigned id = 0;  // its own texture, or its page's
        std::uint64_t last_used = 0;
        int page = -1;  // on an atlas page: which, and where
        int x = 0, y = 0, width = 0, height = 0;
        bool opaque = false;  // no texel below full alpha
    };
    struct Page {
        unsigned id = 0;  // 0: not made (or freed)
        int size = 0;
        int pictures = 0;
        std::uint64_t last_used = 0;
    };
    // A texture and where a picture lies on it.
    struct TextureRef {
        unsigned id = 0;
        float u0 = 0, v0 = 0, su = 1, sv = 1;
        bool opaque = false;
        explicit operator bool() const { return id != 0; }
    };
    struct Batch {
        unsigned texture;
        int clip;   // -1: none; -2: the cursor (pixel space)
        int first;  // first quad
        int count;
        bool radial;  // holds a radial fill: drawn by the full program
    };
    // A clip's mask shapes: quads after the drawn ones, each with its texture.
    struct MaskQuads {
        int first_quad;
        int count;
        int first_texture;  // into mask_textures_
    };

    TextureRef texture_for(const Picture& picture);
    TextureRef white() const { return {white_, 0, 0, 1, 1, true}; }
    // Gives a picture a place on a page (made when new); false when none.
    bool place_on_page(Texture& t, int width, int height);
    void leave_page(Texture& t);
    // Forgets every page and place (their textures already freed or lost).
    void reset_atlas();
    void upload_to_page(const Texture& t, const Image& image);
    // `z`: clip-space depth (nearer is lower). Quads join the last batch
    // only within the current pass.
    void push_quad(const Vec2 corners[4], float z, float u0, float v0, float u1, float v1, Color c, TextureRef texture,
                   int clip, float sweep = 1);
    void draw_view(const DrawList& list, const CameraView& view, int width, int height, std::optional<Vec2> pointer);
    void add_cursor(const DrawList& list, Vec2 pointer);
    // Draws the built batches: the opaque pass, then the blended one (the
    // overlay and the cursor last, in pixel space); a clip with mask shapes
    // first marks them in the stencil (the mask pass).
    void submit(const DrawList& list, const CameraView& view, int width, int height);
    struct PassState;
    void clear_target(const DrawList& list, int width, int height, bool depth);
    PassState begin_passes(const CameraView& view, int width, int height, bool depth);
    void draw_opaque_pass(const DrawList& list, PassState& s);
    void draw_blended_pass(const DrawList& list, PassState& s);
    void end_passes(bool depth);
    void draw_batch(const DrawList& list, PassState& s, const Batch& b);
    void set_clip(const DrawList& list, PassState& s, int clip);
    void draw_mask_pass(PassState& s, const MaskQuads& m);
    void use_program(PassState& s, unsigned program, bool pixels);
    void draw_quads(int first, int count);
    void sweep_textures();
    void add_mask_shapes(const DrawList& list);

    // The full program cuts radial fills and marks mask shapes; the plain
    // one only samples and tints, which is most of every frame and costs a
    // software rasteriser far less per fragment.
    unsigned program_ = 0;
    unsigned plain_ = 0;
    int plain_xform_ = -1, plain_tex_ = -1;
    unsigned vbo_ = 0;
    unsigned ibo_ = 0;
    unsigned white_ = 0;  // 1x1 white: solid quads
    int loc_pos_ = -1, loc_uv_ = -1, loc_color_ = -1, loc_corner_ = -1, loc_share_ = -1, loc_xform_ = -1, loc_tex_ = -1,
        loc_cut_ = -1;
    int max_texture_size_ = 0;
    bool system_cursor_ = true;

    std::unordered_map<const PictureAsset*, Texture> textures_;
    static constexpr int kAtlasWhite = 4;  // white texels at each page's top left
    AtlasPacker packer_{kAtlasFirstPageSize, kAtlasMaxPageSize, kAtlasPadding, kAtlasWhite};
    std::vector<Page> pages_;           // by the packer's page index
    std::vector<std::uint8_t> padded_;  // a picture with its repeated edges, for the upload
    std::uint64_t frame_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::size_t pass_start_ = 0;      // first batch of the pass being built
    std::size_t opaque_batches_ = 0;  // batches_[0, this) are the opaque pass
    // Per item of the list: its texture, or none when it is not drawn, and
    // whether the opaque pass took it.
    struct ItemTexture {
        TextureRef texture;
        bool opaque = false;
    };
    std::vector<ItemTexture> item_textures_;
    std::vector<MaskQuads> mask_quads_;  // per clip of the list
    std::vector<unsigned> mask_textures_;
    RenderStats stats_;
    bool warned_too_big_ = false;
    bool atlas_enabled_ = true;
};

}  // namespace lk
