/* spawn_loop PROGRAM INPUT...: the least that running a program on each
   test costs, one test after another: posix_spawn it with the input as its
   standard input, read its output, wait for it, and compare the output
   with the INPUT's .out beside it, by its words. Prints how many differ. */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

/* The first word of a text, in place. */
static char *first_word(char *text)
{
    text += strspn(text, " \t\r\n");
    text[strcspn(text, " \t\r\n")] = '\0';
    return text;
}

static int differs(const char *program, const char *input)
{
    char printed[4096] = {0}, expected[4096] = {0}, answer_name[4096];
    size_t length = 0;
    int out[2], status = 0;
    pid_t child;
    posix_spawn_file_actions_t actions;
    char *words[] = {(char *)program, NULL};
    FILE *answer;
    if (pipe(out) != 0)
        return 1;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&child, program, &actions, NULL, words, environ) != 0)
        return 1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    for (ssize_t got; (got = read(out[0], printed + length, sizeof printed - 1 - length)) > 0;)
        length += (size_t)got;
    close(out[0]);
    waitpid(child, &status, 0);
    snprintf(answer_name, sizeof answer_name, "%.*s.out", (int)(strlen(input) - 3), input);
    answer = fopen(answer_name, "r");
    if (answer == NULL)
        return 1;
    length = fread(expected, 1, sizeof expected - 1, answer);
    fclose(answer);
    return status != 0 || strcmp(first_word(printed), first_word(expected)) != 0;
}

int main(int argc, char **argv)
{
    int wrong = 0;
    for (int i = 2; i < argc; i++)
        wrong += differs(argv[1], argv[i]);
    printf("%d\n", wrong);
    return 0;
}
