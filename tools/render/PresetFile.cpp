/*
 * Reads and writes big-endian preset files: a 'CcnK' common header followed by either a single
 * program or a bank, each holding parameter values or one opaque chunk. parsePresetFile reads the
 * header and branches on its type to parseProgram or parseBank, which fill a PresetFile.
 * serializePresetFile takes the reverse path through PresetWriter, whose finish() patches the size
 * field once all bytes are written. PresetReader records a short read instead of failing at once,
 * so callers read a group of fields and then check a single flag. A bank of parameter values nests
 * complete program files, each with its own common header.
 */
#include "tools/render/PresetFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/VstAbi.h"
#include "tools/render/ByteReader.h"

namespace render {

namespace {

constexpr int32_t kChunkMagic = fourCharCode('C', 'c', 'n', 'K');
constexpr int32_t kProgramParametersMagic = fourCharCode('F', 'x', 'C', 'k');
constexpr int32_t kProgramChunkMagic = fourCharCode('F', 'P', 'C', 'h');
constexpr int32_t kBankParametersMagic = fourCharCode('F', 'x', 'B', 'k');
constexpr int32_t kBankChunkMagic = fourCharCode('F', 'B', 'C', 'h');

// Seven four-byte fields: 7 × 4 = 28.
constexpr std::size_t kCommonHeaderSize = 28;   // magic, size, type, version, ID, plug-in version, count
// On reading, the name ends at the first zero byte or after 28 bytes; on writing, at most 27
// characters are kept, so a zero always ends it.
constexpr std::size_t kNameFieldSize = 28;      // a program's name, zero-terminated
// Four bytes of current program, then 124 bytes that are skipped on reading and written as zeros.
constexpr std::size_t kBankReservedSize = 128;  // a bank's current program and room for the future

// Reads the big-endian numbers of a preset file, remembering the first
// problem so that a parse can read a whole header and check once.
class PresetReader {
public:
    PresetReader(const uint8_t* data, std::size_t size, std::size_t base)
        : reader_(data, size, base) {}

    // After a short read the truncated flag is set and the returned number must not be used;
    // callers check truncated() before trusting what they read.
    int32_t int32() {
        uint32_t value = 0;
        if (!reader_.readUint32(value)) truncated_ = true;
        return static_cast<int32_t>(value);
    }
    // The 32 bits are reinterpreted as a float, not converted numerically, so the exact stored
    // value comes back.
    float float32() { return std::bit_cast<float>(static_cast<uint32_t>(int32())); }
    std::string name() {
        const uint8_t* bytes = nullptr;
        if (!reader_.readBytes(kNameFieldSize, bytes)) {
            truncated_ = true;
            return {};
        }
        const auto* text = reinterpret_cast<const char*>(bytes);
        // strnlen keeps the read inside the field even when all 28 bytes are non-zero and no
        // terminator exists.
        return std::string(text, strnlen(text, kNameFieldSize));
    }
    std::vector<uint8_t> bytes(std::size_t count) {
        const uint8_t* start = nullptr;
        if (!reader_.readBytes(count, start)) {
            truncated_ = true;
            return {};
        }
        // Copies the bytes, so the result owns them apart from the input buffer.
        return std::vector<uint8_t>(start, start + count);
    }
    void skip(std::size_t count) {
        if (!reader_.skip(count)) truncated_ = true;
    }
    bool truncated() const { return truncated_; }
    std::size_t remaining() const { return reader_.remaining(); }
    std::size_t fileOffset() const { return reader_.fileOffset(); }

private:
    ByteReader reader_;
    bool truncated_ = false;
};

class PresetWriter {
public:
    void int32(int32_t value) {
        const auto bits = static_cast<uint32_t>(value);
        // Most significant byte first: 0x01020304 is pushed as 01 02 03 04.
        for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<uint8_t>(bits >> shift));
    }
    void float32(float value) { int32(static_cast<int32_t>(std::bit_cast<uint32_t>(value))); }
    void name(const std::string& text) {
        std::vector<uint8_t> field(kNameFieldSize, 0);
        // The field starts zero-filled and takes at most 27 bytes, so a 30-character name is cut
        // to 27 and still ends with a zero.
        std::memcpy(field.data(), text.data(), std::min(text.size(), kNameFieldSize - 1));
        bytes_.insert(bytes_.end(), field.begin(), field.end());
    }
    void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    void bytes(const std::vector<uint8_t>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    // The 'CcnK' header's size field counts everything after itself.
    std::vector<uint8_t> finish() {
        // Eight bytes are subtracted for the magic and the size field themselves, so a 60-byte
        // file stores 52. writeCommonHeader must have run first so that bytes 4 to 7 exist.
        const auto size = static_cast<uint32_t>(bytes_.size() - 8);
        for (int i = 0; i < 4; ++i) bytes_[4 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
        // The buffer is moved out, so each writer produces a single file.
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
};

struct CommonHeader {
    int32_t type;
    int32_t formatVersion;
    int32_t pluginId;
    int32_t pluginVersion;
    int32_t count;  // parameters for a program, programs for a bank
};

// `available` is the number of bytes from the header's first byte to the end of what may hold it:
// the whole input for a file, and what remains for a program nested in a bank.
bool readCommonHeader(PresetReader& reader, CommonHeader& header, std::size_t available, std::string& error) {
    const int32_t magic = reader.int32();
    // Sizes are counted unsigned, so that a huge size is reported as itself
    // and not as a small or negative number.
    const auto byteSize = static_cast<uint32_t>(reader.int32());
    // All five fields are read even past the end; the order of the checks below then decides which
    // error is reported.
    header = {reader.int32(), reader.int32(), reader.int32(), reader.int32(), reader.int32()};
    // Magic is checked before truncation, so a short file that is not a preset is reported as not
    // a preset.
    if (magic != kChunkMagic) {
        error = "not a preset file (it does not begin with 'CcnK')";
        return false;
    }
    if (reader.truncated()) {
        error = "the file ends inside its preset header";
        return false;
    }
    // Eight is added because the size leaves out the magic and itself. A size of 100 needs 108
    // bytes. The sum is 64-bit, so 0xFFFFFFFF + 8 cannot wrap to a small number.
    if (uint64_t{byteSize} + 8 > available) {
        error = "the header announces " + std::to_string(uint64_t{byteSize} + 8) + " bytes but only " +
                std::to_string(available) + " are there";
        return false;
    }
    return true;
}

bool readValues(PresetReader& reader, int32_t count, ProgramPreset& program, std::string& error) {
    // Each value takes four bytes; dividing the remaining bytes avoids overflowing count × 4. Ten
    // values need 40 bytes left, and a negative count is refused.
    if (count < 0 || static_cast<std::size_t>(count) > reader.remaining() / 4) {
        error = "the header announces " + std::to_string(count) + " parameter values but the file holds fewer";
        return false;
    }
    program.values.resize(static_cast<std::size_t>(count));
    // These reads cannot fall short, since the space was checked above.
    for (float& value : program.values) value = reader.float32();
    return true;
}

bool readChunk(PresetReader& reader, PresetFile& preset, std::string& error) {
    const auto size = static_cast<uint32_t>(reader.int32());
    // The truncated check covers a file that ends inside the four-byte length itself.
    if (reader.truncated() || size > reader.remaining()) {
        error = "the chunk claims " + std::to_string(size) + " bytes but only " + std::to_string(reader.remaining()) +
                " follow";
        return false;
    }
    preset.chunk = reader.bytes(static_cast<std::size_t>(size));
    return true;
}

// One program of the Parameters form, as it stands alone or inside a bank.
bool readParameterProgram(PresetReader& reader, const CommonHeader& header, PresetFile& preset, std::string& error) {
    ProgramPreset program;
    program.name = reader.name();
    if (reader.truncated()) {
        error = "the file ends inside the program's name";
        return false;
    }
    if (!readValues(reader, header.count, program, error)) return false;
    preset.programs.push_back(std::move(program));
    return true;
}

bool parseProgram(PresetReader& reader, const CommonHeader& header, PresetFile& preset, std::string& error) {
    preset.kind = PresetKind::Program;
    // For a chunk program, this header count is kept as given and written back unchanged by
    // serializeProgram.
    preset.parameterCount = header.count;
    if (header.type == kProgramParametersMagic) {
        preset.form = PresetForm::Parameters;
        return readParameterProgram(reader, header, preset, error);
    }
    // Only 'FPCh' reaches this point, since parsePresetFile passes only the two program types
    // here.
    preset.form = PresetForm::Chunk;
    ProgramPreset program;
    program.name = reader.name();
    if (reader.truncated()) {
        error = "the file ends inside the program's name";
        return false;
    }
    // A chunk program's entry carries only the name; its values stay empty and the bytes go to
    // preset.chunk.
    preset.programs.push_back(program);
    return readChunk(reader, preset, error);
}

// Each program in the bank is a complete 'FxCk' file with its own header, measured against the
// bytes still left. Errors are prefixed with the program's place, as in "program 2 of the bank:
// ...".
bool parseBankPrograms(PresetReader& reader, const CommonHeader& bank, PresetFile& preset, std::string& error) {
    if (bank.count < 0) {
        error = "the bank announces " + std::to_string(bank.count) + " programs";
        return false;
    }
    for (int32_t index = 0; index < bank.count; ++index) {
        const std::string where = "program " + std::to_string(index) + " of the bank: ";
        CommonHeader header{};
        if (!readCommonHeader(reader, header, reader.remaining(), error)) {
            error = where + error;
            return false;
        }
        if (header.type != kProgramParametersMagic) {
            error = where + "'" + fourCharText(header.type) + "' where a program of parameter values ('FxCk') belongs";
            return false;
        }
        if (!readParameterProgram(reader, header, preset, error)) {
            error = where + error;
            return false;
        }
    }
    return true;
}

bool parseBank(PresetReader& reader, const CommonHeader& header, PresetFile& preset, std::string& error) {
    preset.kind = PresetKind::Bank;
    preset.programCount = header.count;
    // Always read to keep the position, then dropped to 0 for format versions below 2.
    preset.currentProgram = reader.int32();
    if (header.formatVersion < 2) preset.currentProgram = 0;  // older banks do not record it
    // The four bytes just read belong to the 128-byte reserved area, so only the remaining 124 are
    // skipped.
    reader.skip(kBankReservedSize - 4);
    if (reader.truncated()) {
        error = "the file ends inside the bank's header";
        return false;
    }
    if (header.type == kBankParametersMagic) {
        preset.form = PresetForm::Parameters;
        return parseBankPrograms(reader, header, preset, error);
    }
    // Only 'FBCh' gets here, so the rest of the file is one length-prefixed chunk.
    preset.form = PresetForm::Chunk;
    return readChunk(reader, preset, error);
}

void writeCommonHeader(PresetWriter& writer, int32_t type, const PresetFile& preset, int32_t count) {
    writer.int32(kChunkMagic);
    // Zero as a placeholder; finish() overwrites these four bytes with the real size.
    writer.int32(0);  // filled in by finish()
    writer.int32(type);
    writer.int32(preset.formatVersion);
    writer.int32(preset.pluginId);
    writer.int32(preset.pluginVersion);
    writer.int32(count);
}

// Used both for a lone program and for each program inside a bank. The copy exists only to force
// format version 1, and the count is taken from the values actually held.
std::vector<uint8_t> serializeParameterProgram(const PresetFile& preset, const ProgramPreset& program) {
    PresetWriter writer;
    PresetFile single = preset;
    single.formatVersion = 1;
    writeCommonHeader(writer, kProgramParametersMagic, single, static_cast<int32_t>(program.values.size()));
    writer.name(program.name);
    for (float value : program.values) writer.float32(value);
    return writer.finish();
}

std::vector<uint8_t> serializeProgram(const PresetFile& preset) {
    // With no program held, an unnamed program with no values is written.
    const ProgramPreset program = preset.programs.empty() ? ProgramPreset{} : preset.programs.front();
    if (preset.form == PresetForm::Parameters) return serializeParameterProgram(preset, program);
    PresetWriter writer;
    // The count comes from parameterCount, not from the chunk, mirroring what parseProgram stored.
    writeCommonHeader(writer, kProgramChunkMagic, preset, preset.parameterCount);
    writer.name(program.name);
    writer.int32(static_cast<int32_t>(preset.chunk.size()));
    writer.bytes(preset.chunk);
    return writer.finish();
}

std::vector<uint8_t> serializeBank(const PresetFile& preset) {
    PresetWriter writer;
    const bool chunk = preset.form == PresetForm::Chunk;
    writeCommonHeader(writer, chunk ? kBankChunkMagic : kBankParametersMagic, preset, preset.programCount);
    // Mirrors parseBank: the current program is stored only for format version 2 and up, and 0
    // otherwise.
    writer.int32(preset.formatVersion >= 2 ? preset.currentProgram : 0);
    writer.zeros(kBankReservedSize - 4);
    if (chunk) {
        writer.int32(static_cast<int32_t>(preset.chunk.size()));
        writer.bytes(preset.chunk);
    } else {
        // Each program becomes a complete 'FxCk' file with its own header and size, while the bank
        // header's count comes from programCount.
        for (const ProgramPreset& program : preset.programs) writer.bytes(serializeParameterProgram(preset, program));
    }
    return writer.finish();
}

}  // namespace

// Highest byte first. A byte outside printable ASCII becomes '?', so a code holding a zero byte
// still prints as four characters.
std::string fourCharText(int32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

std::optional<PresetFile> parsePresetFile(const uint8_t* data, std::size_t size, std::string& error) {
    // Base 0, so offsets count from the start of the input.
    PresetReader reader(data, size, 0);
    CommonHeader header{};
    if (!readCommonHeader(reader, header, size, error)) return std::nullopt;
    PresetFile preset;
    preset.pluginId = header.pluginId;
    preset.pluginVersion = header.pluginVersion;
    preset.formatVersion = header.formatVersion;
    bool parsed = false;
    if (header.type == kProgramParametersMagic || header.type == kProgramChunkMagic) {
        parsed = parseProgram(reader, header, preset, error);
    } else if (header.type == kBankParametersMagic || header.type == kBankChunkMagic) {
        parsed = parseBank(reader, header, preset, error);
    } else {
        // Any type outside the four known ones is refused, and its characters are shown in the
        // message.
        error = "unknown preset type '" + fourCharText(header.type) + "' (FxCk, FPCh, FxBk or FBCh expected)";
    }
    if (!parsed) return std::nullopt;
    return preset;
}

std::vector<uint8_t> serializePresetFile(const PresetFile& preset) {
    return preset.kind == PresetKind::Program ? serializeProgram(preset) : serializeBank(preset);
}

}  // namespace render
