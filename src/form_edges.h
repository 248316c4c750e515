// The edges of the input's form that a strong set of tests tries: where a
// wrong solution most often parts from the reference answer.
#pragma once

#include "problem.h"

#include <cstddef>

struct FormEdge {
    // The edge, and what a test that tries it holds, as --strength words
    // them.
    const char *name;
    const char *held;
    // Whether the case tries it.
    bool (*tried_by)(const Case &test_case);
};

// Room for every edge, as a run keeps which its tests try.
constexpr std::size_t most_form_edges = 16;

extern const FormEdge form_edges[];
extern const std::size_t form_edge_count;
