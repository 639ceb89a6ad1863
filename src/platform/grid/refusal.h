#pragma once

namespace vellidor::grid {

// How often the user is told that a cell's text is refused.
enum class Refusal {
    SaidOnce,       // a move about the grid: once for a text, the same text refused again silently
    SaidEveryTime,  // an action the user asks for by itself (确认): each time, or it seems to do nothing
};

}  // namespace vellidor::grid
