/* The reference loops the whole-process benchmarks pair the program against, in plain C on one thread so that
 * they cost only what the file work itself costs:
 *
 *   gio-floor key FOLDER...
 *       sets each folder's gvfs key "metadata::custom-icon" through GIO (g_file_set_attribute_string), one
 *       folder after the other: the bare loop every styling run has to make at least.
 *   gio-floor files PNG STORE FOLDER...
 *       does for each folder only the file work a styled folder needs: the gvfs key, the PNG (the bytes of the
 *       file PNG) written into the directory STORE and synced, the folder's style attribute and its .directory.
 *   gio-floor measure RESULT PROGRAM ARGUMENT...
 *       runs PROGRAM, its output dropped, and writes to the file RESULT what it cost: "WALL_US CPU_US PEAK_KIB"
 *       (its CPU time, user and system, on every thread; its peak resident size). Started from this small
 *       process, the program's peak is its own: a process started by a large one inherits the large one's peak.
 *
 * Exits 0 when every folder took it (or PROGRAM ended with 0), 1 otherwise (said on standard error), 2 on bad
 * arguments. */
#include <gio/gio.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

/* A style attribute of the size the program writes. */
static const char styleAttribute[] =
    "{\"color\":{\"hue\":210,\"saturation\":80,\"lightness\":45},\"alpha\":0.6,\"icon\":{\"name\":\"folder-heart\","
    "\"url\":\"file:///usr/share/pigmo2/lucide/folder-heart.svg\"},\"iconSize\":170,\"iconStyle\":\"vibrant\"}";
static const char attributeName[] = "user.io.velmar.PaintDirs.settings";

static int fail(const char* what, const char* path, const char* reason)
{
    fprintf(stderr, "gio-floor: %s failed for %s: %s\n", what, path, reason);
    return 1;
}

static int setKey(const char* folder, const char* iconPath)
{
    GFile* file = g_file_new_for_path(folder);
    GFile* icon = g_file_new_for_path(iconPath);
    char* uri = g_file_get_uri(icon);
    GError* error = NULL;
    const gboolean ok = g_file_set_attribute_string(file, "metadata::custom-icon", uri,
                                                    G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, NULL, &error);
    int status = 0;
    if (!ok) {
        status = fail("the gvfs key", folder, error ? error->message : "unknown error");
        g_clear_error(&error);
    }
    g_free(uri);
    g_object_unref(icon);
    g_object_unref(file);
    return status;
}

/* Writes `size` bytes to `path` through a temporary file renamed over it, synced first when `synced`. */
static int writeFile(const char* path, const void* data, size_t size, int synced)
{
    char* temporary = g_strconcat(path, ".new", NULL);
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int status = fd < 0;
    if (fd >= 0) {
        status = write(fd, data, size) != (ssize_t)size || (synced && fdatasync(fd) != 0);
        status |= close(fd) != 0;
        status = status || rename(temporary, path) != 0;
    }
    g_free(temporary);
    return status ? fail("writing", path, strerror(errno)) : 0;
}

static int fileWork(const char* folder, const char* png, size_t pngSize, const char* store, int n)
{
    char* stored = g_strdup_printf("%s/%d.png", store, n);
    char* directoryFile = g_strconcat(folder, "/.directory", NULL);
    char* entry = g_strdup_printf("[Desktop Entry]\nIcon=%s\n", stored);
    int status = writeFile(stored, png, pngSize, 1);
    status = status || setKey(folder, stored);
    if (!status && setxattr(folder, attributeName, styleAttribute, sizeof styleAttribute - 1, 0) != 0)
        status = fail("the attribute", folder, strerror(errno));
    status = status || writeFile(directoryFile, entry, strlen(entry), 0);
    g_free(entry);
    g_free(directoryFile);
    g_free(stored);
    return status;
}

static long long microseconds(const struct timeval* time)
{
    return (long long)time->tv_sec * 1000000 + time->tv_usec;
}

static int measure(const char* resultPath, char** program)
{
    struct timespec start;
    struct timespec end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execv(program[0], program);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return fail("running", program[0], strerror(errno));
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return fail("running", program[0], "it did not end with status 0");
    FILE* result = fopen(resultPath, "w");
    if (!result)
        return fail("writing", resultPath, strerror(errno));
    const long long wall = (long long)(end.tv_sec - start.tv_sec) * 1000000 + (end.tv_nsec - start.tv_nsec) / 1000;
    fprintf(result, "%lld %lld %ld\n", wall, microseconds(&usage.ru_utime) + microseconds(&usage.ru_stime),
            usage.ru_maxrss);
    return fclose(result) == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc >= 4 && strcmp(argv[1], "measure") == 0)
        return measure(argv[2], argv + 3);
    if (argc >= 2 && strcmp(argv[1], "key") == 0) {
        for (int i = 2; i < argc; ++i) {
            if (setKey(argv[i], "/usr/share/icons/hicolor/256x256/apps/folder.png") != 0)
                return 1;
        }
        return 0;
    }
    if (argc >= 4 && strcmp(argv[1], "files") == 0) {
        gchar* png = NULL;
        gsize pngSize = 0;
        if (!g_file_get_contents(argv[2], &png, &pngSize, NULL))
            return fail("reading", argv[2], "cannot be read");
        for (int i = 4; i < argc; ++i) {
            if (fileWork(argv[i], png, pngSize, argv[3], i) != 0)
                return 1;
        }
        g_free(png);
        return 0;
    }
    fputs(
        "usage: gio-floor key FOLDER... | gio-floor files PNG STORE FOLDER... | gio-floor measure RESULT PROGRAM...\n",
        stderr);
    return 2;
}
