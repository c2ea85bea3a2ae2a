// libarchive, loaded at its first use (see OnDemand.h): libarchive and the
// XML, compression and crypto libraries it brings with it are not loaded at
// every start. Each libarchive function that the archiver back-ends call is
// defined here under its own name and goes on to the library's own function.
// When the library cannot be loaded, each function answers as for a failed
// call (no handle, ARCHIVE_FATAL), so the archiver reports an error.
//
// The definitions are checked against the declarations of <archive.h> and
// <archive_entry.h>.
#include <archive.h>
#include <archive_entry.h>

#include "platform/OnDemand.h"

namespace {

// Opens the library at the first call of any wrapper below and gives every later call the same
// result for the rest of the process; a failed open is not tried again.
void* Library() {
  // A function-local static is set up once even when threads race on the first call, so the
  // library is opened at most once.
  static void* const library = platform::OpenLibrary("libarchive.so.13");
  return library;
}

}  // namespace

// Looked up once per function, at its first call.
#define FV_ARCHIVE_FUNCTION(name) \
  static const auto real = platform::LibraryFunction<decltype(&name)>(Library(), #name)

extern "C" {

// Each wrapper keeps its own `real`, looked up at its first call and never again, so what one
// lookup finds does not touch the others; a void wrapper does nothing when there is no function to
// go on to.
void archive_entry_copy_hardlink(struct archive_entry* a0, const char* a1) {
  FV_ARCHIVE_FUNCTION(archive_entry_copy_hardlink);
  if (real) real(a0, a1);
}

void archive_entry_copy_pathname(struct archive_entry* a0, const char* a1) {
  FV_ARCHIVE_FUNCTION(archive_entry_copy_pathname);
  if (real) real(a0, a1);
}

// When the function is missing the file type is 0, which equals none of libarchive's AE_IF* type
// values.
__LA_MODE_T archive_entry_filetype(struct archive_entry* a0) {
  FV_ARCHIVE_FUNCTION(archive_entry_filetype);
  return real ? real(a0) : 0;
}

// Freeing does nothing when the function is missing; without the library archive_entry_new gives
// out no entry to free.
void archive_entry_free(struct archive_entry* a0) {
  FV_ARCHIVE_FUNCTION(archive_entry_free);
  if (real) real(a0);
}

const char* archive_entry_hardlink(struct archive_entry* a0) {
  FV_ARCHIVE_FUNCTION(archive_entry_hardlink);
  return real ? real(a0) : nullptr;
}

// When the function is missing this answers ARCHIVE_FATAL, the failure value the status calls use,
// not 0 or 1.
int archive_entry_is_encrypted(struct archive_entry* a0) {
  FV_ARCHIVE_FUNCTION(archive_entry_is_encrypted);
  return real ? real(a0) : ARCHIVE_FATAL;
}

// When the function is missing the time is 0, the epoch, as the size is 0 in archive_entry_size.
time_t archive_entry_mtime(struct archive_entry* a0) {
  FV_ARCHIVE_FUNCTION(archive_entry_mtime);
  return real ? real(a0) : 0;
}

// nullptr is the only sign of failure a caller of this constructor gets; archive_read_new,
// archive_write_new and archive_write_disk_new answer the same way.
struct archive_entry* archive_entry_new(void) {
  FV_ARCHIVE_FUNCTION(archive_entry_new);
  return real ? real() : nullptr;
}

const char* archive_entry_pathname(struct archive_entry* a0) {
  FV_ARCHIVE_FUNCTION(archive_entry_pathname);
  return real ? real(a0) : nullptr;
}

void archive_entry_set_filetype(struct archive_entry* a0, unsigned int a1) {
  FV_ARCHIVE_FUNCTION(archive_entry_set_filetype);
  if (real) real(a0, a1);
}

// a1 holds the seconds and a2 the nanoseconds of the modification time; both pass on unchanged.
void archive_entry_set_mtime(struct archive_entry* a0, time_t a1, long a2) {
  FV_ARCHIVE_FUNCTION(archive_entry_set_mtime);
  if (real) real(a0, a1, a2);
}

void archive_entry_set_perm(struct archive_entry* a0, __LA_MODE_T a1) {
  FV_ARCHIVE_FUNCTION(archive_entry_set_perm);
  if (real) real(a0, a1);
}

void archive_entry_set_size(struct archive_entry* a0, la_int64_t a1) {
  FV_ARCHIVE_FUNCTION(archive_entry_set_size);
  if (real) real(a0, a1);
}

la_int64_t archive_entry_size(struct archive_entry* a0) {
  FV_ARCHIVE_FUNCTION(archive_entry_size);
  return real ? real(a0) : 0;
}

const char* archive_entry_symlink(struct archive_entry* a0) {
  FV_ARCHIVE_FUNCTION(archive_entry_symlink);
  return real ? real(a0) : nullptr;
}

// Gives 0 rather than ARCHIVE_FATAL when the function is missing, as the other value queries do.
int archive_format(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_format);
  return real ? real(a0) : 0;
}

// ARCHIVE_FATAL is negative, so a read loop that stops on a result of 0 or less ends here with an
// error rather than a normal end of data.
la_ssize_t archive_read_data(struct archive* a0, void* a1, size_t a2) {
  FV_ARCHIVE_FUNCTION(archive_read_data);
  return real ? real(a0, a1, a2) : ARCHIVE_FATAL;
}

// When the function is missing, the out-parameters a1, a2 and a3 keep whatever the caller put in
// them.
int archive_read_data_block(struct archive* a0, const void** a1, size_t* a2, la_int64_t* a3) {
  FV_ARCHIVE_FUNCTION(archive_read_data_block);
  return real ? real(a0, a1, a2, a3) : ARCHIVE_FATAL;
}

int archive_read_free(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_read_free);
  return real ? real(a0) : ARCHIVE_FATAL;
}

struct archive* archive_read_new(void) {
  FV_ARCHIVE_FUNCTION(archive_read_new);
  return real ? real() : nullptr;
}

int archive_read_next_header(struct archive* a0, struct archive_entry** a1) {
  FV_ARCHIVE_FUNCTION(archive_read_next_header);
  return real ? real(a0, a1) : ARCHIVE_FATAL;
}

// a2 is the block size libarchive reads the file in, passed on as given.
int archive_read_open_filename(struct archive* a0, const char* a1, size_t a2) {
  FV_ARCHIVE_FUNCTION(archive_read_open_filename);
  return real ? real(a0, a1, a2) : ARCHIVE_FATAL;
}

int archive_read_set_format_option(struct archive* a0, const char* a1, const char* a2, const char* a3) {
  FV_ARCHIVE_FUNCTION(archive_read_set_format_option);
  return real ? real(a0, a1, a2, a3) : ARCHIVE_FATAL;
}

// Each support call registers one filter or format on the reader and reports its own status, so
// each one fails separately when the library is absent.
int archive_read_support_filter_all(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_read_support_filter_all);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_read_support_format_7zip(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_read_support_format_7zip);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_read_support_format_ar(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_read_support_format_ar);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_read_support_format_cab(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_read_support_format_cab);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_read_support_format_cpio(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_read_support_format_cpio);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_read_support_format_lha(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_read_support_format_lha);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_read_support_format_rar(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_read_support_format_rar);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_read_support_format_rar5(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_read_support_format_rar5);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_read_support_format_tar(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_read_support_format_tar);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_read_support_format_zip_seekable(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_read_support_format_zip_seekable);
  return real ? real(a0) : ARCHIVE_FATAL;
}

// 0 stands for no version at all and is lower than any number the library itself reports.
int archive_version_number(void) {
  FV_ARCHIVE_FUNCTION(archive_version_number);
  return real ? real() : 0;
}

int archive_write_add_filter_bzip2(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_write_add_filter_bzip2);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_write_add_filter_compress(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_write_add_filter_compress);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_write_add_filter_gzip(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_write_add_filter_gzip);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_write_close(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_write_close);
  return real ? real(a0) : ARCHIVE_FATAL;
}

// The result is the byte count written or, when the function is missing, the negative
// ARCHIVE_FATAL.
la_ssize_t archive_write_data(struct archive* a0, const void* a1, size_t a2) {
  FV_ARCHIVE_FUNCTION(archive_write_data);
  return real ? real(a0, a1, a2) : ARCHIVE_FATAL;
}

// a3 is the offset within the entry where the block belongs.
la_ssize_t archive_write_data_block(struct archive* a0, const void* a1, size_t a2, la_int64_t a3) {
  FV_ARCHIVE_FUNCTION(archive_write_data_block);
  return real ? real(a0, a1, a2, a3) : ARCHIVE_FATAL;
}

struct archive* archive_write_disk_new(void) {
  FV_ARCHIVE_FUNCTION(archive_write_disk_new);
  return real ? real() : nullptr;
}

// a1 carries the ARCHIVE_EXTRACT_* flags and is passed on as it is.
int archive_write_disk_set_options(struct archive* a0, int a1) {
  FV_ARCHIVE_FUNCTION(archive_write_disk_set_options);
  return real ? real(a0, a1) : ARCHIVE_FATAL;
}

int archive_write_finish_entry(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_write_finish_entry);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_write_free(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_write_free);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_write_header(struct archive* a0, struct archive_entry* a1) {
  FV_ARCHIVE_FUNCTION(archive_write_header);
  return real ? real(a0, a1) : ARCHIVE_FATAL;
}

struct archive* archive_write_new(void) {
  FV_ARCHIVE_FUNCTION(archive_write_new);
  return real ? real() : nullptr;
}

// a1 is a descriptor the caller has already opened; this wrapper only passes it on and leaves it
// open when it fails.
int archive_write_open_fd(struct archive* a0, int a1) {
  FV_ARCHIVE_FUNCTION(archive_write_open_fd);
  return real ? real(a0, a1) : ARCHIVE_FATAL;
}

int archive_write_set_format_7zip(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_write_set_format_7zip);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_write_set_format_cpio_newc(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_write_set_format_cpio_newc);
  return real ? real(a0) : ARCHIVE_FATAL;
}

// The three strings are module, option and value, passed through unchanged.
int archive_write_set_format_option(struct archive* a0, const char* a1, const char* a2, const char* a3) {
  FV_ARCHIVE_FUNCTION(archive_write_set_format_option);
  return real ? real(a0, a1, a2, a3) : ARCHIVE_FATAL;
}

int archive_write_set_format_pax_restricted(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_write_set_format_pax_restricted);
  return real ? real(a0) : ARCHIVE_FATAL;
}

int archive_write_set_format_zip(struct archive* a0) {
  FV_ARCHIVE_FUNCTION(archive_write_set_format_zip);
  return real ? real(a0) : ARCHIVE_FATAL;
}

}  // extern "C"
