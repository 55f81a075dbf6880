// SwapBoard: what the swap and ring puzzles share. Pieces "b1" ... "bN" are
// direct children of the puzzle node; slot k is where bk stood at first
// start, and each piece's Property.val holds the slot it stands on now.
// The base runs the three board modes (swap, single-empty, multi-empty),
// the selection pulse, the neighbour hint, the move itself, the settling of
// a move at its check, the ring turn and the reset when the view closes.
// A kind states how it differs in a Rules value (its table of differences)
// and through a few hooks: which nodes it tests, what counts as correct,
// when the board is solved, and how a piece is raised above the board.
#pragma once

#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"
#include "puzzles/puzzle_frame.h"

class Property;

class SwapBoard : public PuzzleFrame {
public:
    // rings: the pieces move only by ring turns; a press on one does nothing.
    enum class Mode { swap, single_empty, multi_empty, rings };

    // How one member of the family differs from another.
    struct Rules {
        Mode mode = Mode::swap;
        float move_time = 0.3f;
        lk::Ease ease = lk::kDefaultEase;
        double check_delay = 0.4;
        // Single- and multi-empty modes: move_enab_fun after a refused move.
        double refused_reopen = 0.2;
        // Pulses and bumps scale from the recorded scale, or from the scale
        // the node has when they start.
        bool scale_from_recorded = true;
        float tap_bump = 1.2f;   // single-empty mode's tap bump
        float move_bump = 1.4f;  // multi-empty mode's move bump
        // Presses of "view" reach the board, and the hint's two turns.
        bool view_hint = true;
        float hint_turn = 0.2f;
        float hint_back = 0.5f;
        // Moves close the global input gate; move_enab_fun and a failed
        // check open it again.
        bool move_closes_global = true;
        bool reopens_global = true;
        // Single-empty mode: the empty slot may be the first tap (and is
        // then refused, since no slot is its own neighbour).
        bool empty_tappable = false;
        // Swap mode: a piece whose slot has no neighbours cannot be selected.
        bool select_needs_neighbours = false;
        // The check puts the moved piece's sorting order back too (not only
        // the other node's).
        bool check_lowers_piece = true;
        // The diagnostic line's prefix, and whether it is written after a skip.
        const char* diag_prefix = "";
        bool diag_after_skip = true;
    };

    std::vector<std::string> path_arr;  // entry k: slots reachable from slot k
    // Entry k: the slots reachable from slot k (entry 0 and unfilled ones empty).
    std::vector<std::vector<int>> main_arr;
    std::vector<int> temp_arr;
    lk::Vec2 temp_pos1{}, temp_pos2{};
    lk::Sequence scale_Sequence;
    lk::Sequence swap_Sequence;

    void check_fun() override;
    void move_enab_fun() override;

    // ---- the board's rules as values, shared with `latchkey solve`
    // Entry k (1 ... N) of `vals` is node bk's slot, of `ids` its look-alike
    // group (Property.id); entry 0 unused. A node missing from the board has
    // val kMissing and an empty id.
    static constexpr int kMissing = -2147483647 - 1;
    struct BoardValues {
        std::vector<int> vals;
        std::vector<std::string> ids;
    };
    const Rules& rules() const { return rules_; }
    // Reads the kind's configuration into its run-time tables (main_arr,
    // answers, rings), as set-up does before it prepares the nodes.
    virtual void read_configuration() {}
    // The nodes the check tests (b1 ... bn), and how many of them are correct.
    virtual int tested_count() const = 0;
    int count_correct(const BoardValues& board) const;
    virtual bool solved(int count) const = 0;
    // Whether moves must follow main_arr.
    virtual bool follows_table() const = 0;
    // A move from slot `from` (its neighbour list) to slot `to` is legal.
    static bool reaches(const std::vector<int>& from_neighbours, bool follows_table, int to);
    // Swap mode: a piece on a slot without neighbours cannot be selected.
    bool select_needs_neighbours() const { return rules_.select_needs_neighbours; }
    const std::vector<int>& neighbours(int slot) const;
    // The piece a ring step takes from `slot`: the first of b1 ... bN (in
    // `vals`) standing there that has not moved in this turn; 0 when none.
    static int ring_mover(const std::vector<int>& vals, const std::vector<bool>& moved, int slot);
    // A whole ring turn on `vals` (the ring: entry 0 a placeholder, then its
    // slots, then its first slot again), step by step as move_fun runs it:
    // it ends early at a slot with no unmoved piece, or one that no piece
    // marks the place of (outside 1 ... N).
    static void turn_ring(std::vector<int>& vals, const std::vector<int>& ring);

    // Node bk (k = 1 ... N), or null.
    lk::Node* piece(int k) const;
    int prepared_count() const { return static_cast<int>(pieces_.size()) - 1; }

    // Decimal integers separated by ","; one trailing "," is ignored.
    static std::vector<int> parse_list(std::string text, const std::string& what);
    // A neighbour table: entry k - 1 of `entries` lists the slots of slot k.
    static std::vector<std::vector<int>> parse_table(const std::vector<std::string>& entries, std::size_t size,
                                                     const std::string& what);

protected:
    explicit SwapBoard(Rules rules) : rules_(rules) {}

    void update(float dt) override;
    void reset_puzzle() override;

    // --- hooks
    // Whether node bk counts as correct in the check.
    virtual bool correct(int k, const BoardValues& board, int tested) const = 0;
    // The solved board completes (success steps run); false keeps it open.
    virtual bool complete_solved();
    // Every frame before the press test.
    virtual void each_frame() {}
    // The press of a node that is neither "skip" nor "view" nor a piece
    // handled by the mode (ring buttons).
    virtual bool special_press(lk::Node&) { return false; }
    // Raises a selected or moving node above the board, and puts it back.
    virtual void raise(lk::Node& n, const lk::Node& selected);
    virtual void lower(lk::Node& n);
    // Whether the pieces go back to their slots when the view closes.
    virtual bool resets_arrangement() const { return true; }
    // The two nodes of a move make a full turn while moving.
    virtual bool turns_while_moving() const { return false; }

    // --- building blocks
    // Finds b1 ... bn, adds a Property bag (and, with `collider`, a box as
    // large as its picture) where missing and sets val = k.
    void prepare_pieces(int n, bool collider, const std::string& kind);
    // A box as large as the node's picture (or mask) where it has none.
    static void give_collider(lk::Node& n);
    static Property* bag(const lk::Node* n);
    static int sort_of(const lk::Node& n);
    static void set_sort(lk::Node& n, int order);
    static void restore_sort(lk::Node& n);
    static void restore_scale(lk::Node& n);
    static bool contains(const std::vector<int>& list, int v);
    bool selection_pending() const { return static_cast<bool>(mclip1); }

    // The press of the frame, routed to the mode's handler.
    void dispatch_press();
    // The pressed piece's bag (its node in `t`), once "skip", the kind's
    // special presses and, with `view_hints`, the "view" hint have had their
    // turn; null when the press needs nothing more.
    Property* pressed_piece(lk::Node*& t, bool view_hints);
    void swap_click();
    void single_empty_click();
    void multi_empty_click();
    void select(lk::Node& n);
    void start_pulse(lk::Node& n);
    void stop_pulse() { scale_Sequence.kill(); }
    void neighbour_hint();
    // Both nodes of a move tween to each other's place.
    void run_move();
    void refuse();
    // Exchanges the two nodes' slots after a move and keeps the selection
    // the mode keeps.
    void settle_move();
    // Appends each tested node's val and "," to `line` and counts the
    // correct ones.
    int count_pieces(std::string& line) const;

    // One step of a ring turn along `ring` (entry 0 a placeholder, then the
    // slots, then the first slot again), from position `count1`: the first
    // piece on that slot that has not moved in this turn (pro 1) moves one
    // place on, taking `duration` s. False, with the early end logged, when
    // no such piece stands there.
    bool ring_step(const std::vector<int>& ring, int& count1, float duration);
    // Ring lists from authored texts (entry k - 1 is ring k), with entry 0
    // of the table and of each ring a placeholder.
    static std::vector<std::vector<int>> parse_rings(const std::vector<std::string>& entries, const std::string& what);
    // The number after "btn" in a button's name, or 0.
    static int button_number(const lk::Node& n);
    // An authoring warning naming the nodes b1 ... bn that are missing.
    void missing_pieces(int n, std::vector<std::string>& warnings) const;
    // Authoring warnings for the rings of buttons 1 ... `buttons` that name
    // slots outside 1 ... `slots`.
    static void rings_outside(const std::vector<std::string>& texts, int buttons, int slots,
                              std::vector<std::string>& warnings);

    Rules rules_;
    bool set_up_ = false;
    std::vector<lk::NodeRef> pieces_;  // index k: node bk
};

// A member of the family whose counts and tables are built-in values of its
// kind. Each may be overridden from the scene, so that a game can ship a
// board that moves can solve: `total_objects`, `ans_arr` (entry k: the slot
// node bk must reach), `path_arr` (the neighbour table in the authored
// form: entry k lists the slots reachable from slot k).
class BuiltInBoard : public SwapBoard {
public:
    int total_objects = 0;
    bool move_condition = true;
    std::vector<int> ans_arr;

    // Authoring problems that keep moves from reaching the answer.
    void check_authoring(std::vector<std::string>& warnings) const override;

    // main_arr from the scene's table, else the built-in one.
    void read_configuration() override;
    int tested_count() const override { return total_objects; }
    // A board with no prepared nodes is never solved by its moves.
    bool solved(int count) const override { return total_objects > 0 && count >= total_objects; }
    bool follows_table() const override { return move_condition; }

protected:
    BuiltInBoard(Rules rules, int objects, std::vector<int> answer, std::vector<std::string> table)
        : SwapBoard(rules), total_objects(objects), ans_arr(std::move(answer)), builtin_table_(std::move(table)) {}

    template <class T>
    static void describe_board_fields(lk::Fields<T>& f) {
        f.field("total_objects", &BuiltInBoard::total_objects,
                "number of pieces b1 ... bn prepared (overrides the built-in count)");
        f.field("move_condition", &BuiltInBoard::move_condition, "moves must follow the neighbour table");
        f.field("ans_arr", &BuiltInBoard::ans_arr,
                "the slot each piece must reach, in piece order (overrides the built-in answer)");
        f.field("path_arr", &BuiltInBoard::path_arr,
                "neighbour table: entry k lists the slots reachable from slot k + 1 (overrides the built-in table)");
        describe_frame_fields(f);
        describe_frame_methods(f);
    }

    // Takes Global, builds main_arr (the scene's table, else the built-in
    // one) and prepares b1 ... b<total_objects>.
    void set_up_board(bool colliders);
    bool correct(int k, const BoardValues& board, int tested) const override;
    // The slots answer entries name for the tested nodes that lie outside
    // the prepared ones (1 ... total_objects).
    virtual void answer_outside(std::vector<std::string>& warnings) const;

private:
    std::vector<std::string> builtin_table_;
};
