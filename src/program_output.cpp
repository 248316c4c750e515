// The words of a setter's program's output, held against the answer.
#include "program_output.h"

#include "shown_letters.h"

#include <cstdio>
#include <cstring>

namespace {

// The space between words, as C's isspace() knows it in the C locale.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void end_word(ProgramOutput &output)
{
    const std::size_t answer_length = std::strlen(output.answer.digits);
    const bool right =
        output.words == 1 && output.word_matches && output.word_length == answer_length;
    output.right_so_far = output.right_so_far && right;
    output.in_word = false;
}

void take_byte(ProgramOutput &output, char c)
{
    if (is_space(c)) {
        if (output.in_word)
            end_word(output);
        return;
    }
    if (!output.in_word) {
        output.in_word = true;
        output.word_matches = true;
        output.word_length = 0;
        ++output.words;
    }
    const char expected = output.answer.digits[output.word_length];
    output.word_matches = output.word_matches && expected != '\0' && expected == c;
    if (output.words == 1) {
        if (output.word_length + 1 < sizeof output.first_word)
            output.first_word[output.first_word_length++] = c;
        else
            output.first_word_cut = true;
    }
    ++output.word_length;
}

} // namespace

ProgramOutput expected_output(std::int64_t answer)
{
    ProgramOutput output;
    output.answer = decimal(answer);
    return output;
}

void take_output(ProgramOutput &output, const char *bytes, std::size_t length)
{
    output.bytes += length;
    for (std::size_t i = 0; i < length; ++i)
        take_byte(output, bytes[i]);
}

bool printed_the_answer(const ProgramOutput &output)
{
    ProgramOutput ended = output;
    if (ended.in_word)
        end_word(ended);
    return ended.words == 1 && ended.right_so_far;
}

PrintedWords printed_words(const ProgramOutput &output)
{
    PrintedWords words;
    if (output.words == 0) {
        (void)std::snprintf(words.text, sizeof words.text, "nothing");
        return words;
    }
    show_bytes(output.first_word, output.first_word_length, words.text, sizeof words.text);
    const std::size_t length = std::strlen(words.text);
    (void)std::snprintf(words.text + length, sizeof words.text - length, "%s%s",
                        output.first_word_cut ? "..." : "", output.words > 1 ? " and more" : "");
    return words;
}
