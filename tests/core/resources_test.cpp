// Templates, scenes, materials and clips loaded by path.
#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>

#include "engine/Components.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Properties.h"
#include "engine/platform/ArchiveSource.h"
#include "engine/render/MeshRenderer.h"
#include "support/Session.h"
#include "support/TempFolder.h"
#include "support/ZipFile.h"

namespace rebound {
namespace {

namespace fs = std::filesystem;

// Shows what Load received: a key missing from the file leaves the default given here, 2 for the
// speed and "none" for the kind.
struct Speed : Behaviour {
  float speed = 0;
  std::string kind;
  void Load(const Properties& p) override {
    speed = p.Float("speed", 2);
    kind = p.String("kind", "none");
  }
};

class ResourcesTest : public testing::EngineTest {
 protected:
  // The folders come first because an output stream does not create them. The content is written
  // before any test loads it, and the component names are registered before any test instantiates
  // a template.
  ResourcesTest() {
    fs::create_directories(root / "Object" / "Enemy");
    fs::create_directories(root / "Materials");
    fs::create_directories(root / "Scenes");
    Write("Object/Enemy/Object.json", R"({"name":"Object","tag":"EnemyObject","children":[
      {"name":"Mesh","position":[0,1,0],"components":[{"type":"MeshRenderer","mesh":"sphere","material":"Materials/red"}]}],
      "components":[{"type":"Speed","speed":3.5}]})");
    Write("Materials/red.json", R"({"color":[1,0,0],"renderQueue":3000})");
    Write("Scenes/Main.json", R"({"objects":[{"name":"Starter","components":[{"type":"Speed"}]}]})");
    // Cut off after the key, so the file exists but does not parse.
    Write("Object/Broken.json", R"({"name": )");
    ctx.resources.AddRoot(root.string());
    ctx.registry.Register<Speed>("Speed");
    RegisterEngineComponents(ctx.registry);
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  // Declared before root, which is initialised from its path; members are initialised in the order
  // they are declared.
  testing::TempFolder temp{"rebound-res"};
  fs::path root = temp.path();
};

TEST_F(ResourcesTest, InstantiatedTemplateCarriesComponentsSettingsAndCloneName) {
  const Template* t = ctx.resources.LoadTemplate("Object/Enemy/Object");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(ctx.resources.LoadTemplate("Object/Enemy/Object"), t) << "cached";
  GameObject* a = Instantiate(ctx.world, t);
  GameObject* b = Instantiate(ctx.world, t);
  EXPECT_EQ(a->name(), "Object(Clone)");
  EXPECT_TRUE(a->CompareTag("EnemyObject"));
  EXPECT_FLOAT_EQ(a->GetComponent<Speed>()->speed, 3.5f);
  // The file gives this component a speed but no kind, so the default shows.
  EXPECT_EQ(a->GetComponent<Speed>()->kind, "none");
  auto* mr = a->Find("Mesh")->GetComponent<MeshRenderer>();
  ASSERT_NE(mr, nullptr);
  EXPECT_EQ(mr->mesh, MeshKind::Sphere);
  EXPECT_EQ(mr->sharedMaterial()->renderQueue, 3000);
  // a per-object copy leaves the other copy's shared material alone
  mr->material()->color = {0, 1, 0, 1};
  // Still the red from the file. Its three numbers give an opaque colour, the alpha being filled
  // in as 1.
  EXPECT_EQ(b->Find("Mesh")->GetComponent<MeshRenderer>()->sharedMaterial()->color, (Color{1, 0, 0, 1}));
}

TEST_F(ResourcesTest, MissingOrBrokenPathsGiveNullNeverAnException) {
  EXPECT_EQ(ctx.resources.LoadTemplate("Object/Nothing"), nullptr);
  EXPECT_EQ(ctx.resources.LoadTemplate("Object/Broken"), nullptr);
  EXPECT_EQ(ctx.resources.LoadMaterial("Materials/none"), nullptr);
  EXPECT_EQ(ctx.resources.LoadAudioClip("Sound/none"), nullptr);
  EXPECT_EQ(ctx.resources.LoadTemplate("../etc/passwd"), nullptr);
  EXPECT_EQ(Instantiate(ctx.world, nullptr), nullptr);
  // The paths that do not exist, the one climbing out of the root and the null template all give
  // null without logging an error. Only the file that is there but cannot be parsed counts.
  EXPECT_EQ(ctx.log.ErrorCount(), 1u) << "the broken file is reported once";
}

TEST(WavTest, EncodedClipsReadBackAndDamagedOnesAreRejected) {
  // Six samples on two channels, with both ends of the 16-bit range among them, so a lost sign or
  // a clipped value would show.
  const std::vector<int16_t> samples{0, 1, -1, 32767, -32768, 1234};
  const AudioClip clip = ParseWav(EncodeWav(samples, 22050, 2), "clip");
  EXPECT_EQ(clip.samples, samples);
  EXPECT_EQ(clip.sampleRate, 22050);
  EXPECT_EQ(clip.channels, 2);
  std::string cut = EncodeWav(samples, 22050, 2);
  // The header still announces the full length, so the data now ends before it should.
  cut.resize(cut.size() - 3);
  EXPECT_THROW(ParseWav(cut, "cut"), std::runtime_error);
  EXPECT_THROW(ParseWav("RIFF", "short"), std::runtime_error);
}

// A clip holds its header from the load on and reads its samples when they are first asked for.
// Its length never changes: a file that goes bad meanwhile plays silent, one with a long header
// is read whole at once, and one damaged from the start loads nothing.
TEST_F(ResourcesTest, ClipsReadTheirSamplesWhenFirstAskedAndKeepTheirLength) {
  const std::vector<int16_t> samples(44100, 7);  // one second of mono
  const std::string wav = EncodeWav(samples, 44100, 1);
  Write("a.wav", wav);
  Write("b.wav", wav);
  // A long chunk before the format: the header goes past the part read at first.
  std::string padded = wav.substr(0, 12) + "LIST" + std::string("\x00\x20\x00\x00", 4) +
                       std::string(8192, 'x') + wav.substr(12);
  // The RIFF size counts everything after its own first 8 bytes. The inserted chunk adds 8 bytes
  // of header and 8192 of content, so the old value would be 8200 too small.
  const uint32_t riff = static_cast<uint32_t>(padded.size() - 8);
  // Written lowest byte first, as RIFF stores its numbers, over bytes 4 to 7.
  for (int i = 0; i < 4; ++i) padded[4 + i] = static_cast<char>(riff >> (8 * i));
  Write("long.wav", padded);
  // The format chunk starts at byte 12, and 30 bytes end inside it, so not even the header can be
  // read.
  Write("bad.wav", wav.substr(0, 30));

  const AudioClip* a = ctx.resources.LoadAudioClip("a");
  const AudioClip* b = ctx.resources.LoadAudioClip("b");
  ASSERT_TRUE(a && b);
  // The samples field shows only what is already in memory, whereas Samples() reads the file when
  // needed.
  EXPECT_TRUE(a->samples.empty()) << "nothing read yet";
  EXPECT_FLOAT_EQ(a->length(), 1.0f);
  EXPECT_EQ(a->Samples(), samples);
  Write("b.wav", wav.substr(0, 100));  // cut short after the load
  // The file no longer holds what the header promised at load time, so the clip has no samples to
  // give, yet its length still comes from that header.
  EXPECT_TRUE(b->Samples().empty());
  EXPECT_FLOAT_EQ(b->length(), 1.0f);
  const AudioClip* whole = ctx.resources.LoadAudioClip("long");
  ASSERT_NE(whole, nullptr);
  // Here the field itself is full without a call to Samples(), since the long header made the load
  // read the whole file.
  EXPECT_EQ(whole->samples, samples);
  EXPECT_EQ(ctx.resources.LoadAudioClip("bad"), nullptr);
  // The single error belongs to the clip that did not load; the late failure of b adds none.
  EXPECT_EQ(ctx.log.ErrorCount(), 1u) << "the damaged clip is reported";
}

// The same content packed in an archive, searched after the folder: what the folder holds wins,
// the rest comes from the archive, a clip's samples included; a damaged entry is reported once
// and loads nothing.
TEST_F(ResourcesTest, AnArchiveSourceGivesTheSameContentAndReportsADamagedEntry) {
  const std::vector<int16_t> samples(2000, 5);
  testing::ZipFile zip;
  zip.Add("Object/Enemy/Object.json", R"({"name":"FromTheArchive"})");
  zip.Add("Object/Packed.json", R"({"name":"Packed","components":[{"type":"Speed","speed":9}]})");
  zip.Add("Materials/blue.json", R"({"color":[0,0,1]})");
  zip.Add("Scenes/Packed.json", R"({"objects":[{"name":"PackedStarter"}]})");
  zip.Add("Sounds/beep.wav", EncodeWav(samples, 22050, 1));
  // Add returns the entry, and flipping one bit of its checksum makes the intact content look
  // damaged.
  zip.Add("Sounds/bad.wav", EncodeWav(samples, 22050, 1)).crc ^= 1;
  const std::string file = (root / "content.zip").string();
  // The archive has to be on disk before the source is made from its path on the next line.
  zip.Write(file);
  ctx.resources.AddSource(std::make_unique<ArchiveSource>(file));

  // Both sources hold this path. The archive's object is called "FromTheArchive", so the name
  // tells which one answered.
  EXPECT_EQ(ctx.resources.LoadTemplate("Object/Enemy/Object")->root.name, "Object")
      << "the folder comes first";
  GameObject* packed = Instantiate(ctx.world, ctx.resources.LoadTemplate("Object/Packed"));
  // Instantiate gives null for a null template, so this also catches a failed load on the line
  // above.
  ASSERT_NE(packed, nullptr);
  EXPECT_FLOAT_EQ(packed->GetComponent<Speed>()->speed, 9);
  EXPECT_EQ(ctx.resources.LoadMaterial("Materials/blue")->color, (Color{0, 0, 1, 1}));
  ASSERT_TRUE(ctx.LoadSceneNow("Packed"));
  EXPECT_NE(ctx.world.Find("PackedStarter"), nullptr);
  const AudioClip* beep = ctx.resources.LoadAudioClip("Sounds/beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->Samples(), samples);
  EXPECT_EQ(ctx.resources.LoadAudioClip("Sounds/bad"), nullptr);
  EXPECT_EQ(ctx.log.ErrorCount(), 1u);
  // LoadBytes takes the full file name, unlike the loaders above, which are given the path without
  // its extension.
  EXPECT_EQ(ctx.resources.LoadBytes("Object/Packed.json")->front(), '{');
}

// The suffix goes wherever it stands, in the middle of a name as well as at its end, and as often
// as it occurs. The match is case-sensitive, so "(clone)" stays.
TEST(CloneSuffixTest, EveryCloneSuffixIsRemoved) {
  EXPECT_EQ(WithoutCloneSuffix("Item_00(Clone)(Clone)"), "Item_00");
  EXPECT_EQ(WithoutCloneSuffix("button_(Clone)start"), "button_start");
  EXPECT_EQ(WithoutCloneSuffix("Item_00(clone)"), "Item_00(clone)");
}

TEST_F(ResourcesTest, SceneSwitchAtTheEndOfTheFrameKeepsSurvivors) {
  ASSERT_TRUE(ctx.LoadSceneNow("Main"));
  // A Ref, because the object is destroyed during the test and must be seen to go.
  Ref<GameObject> starter = ctx.world.Find("Starter");
  GameObject* manager = ctx.world.CreateObject("Manager");
  ctx.world.DontDestroyOnLoad(manager);
  Ref<GameObject> managerRef = manager;
  // Unlike LoadSceneNow, this only asks for the switch; the old objects live on until the frame
  // has run.
  ctx.LoadScene("Main");
  EXPECT_TRUE(starter) << "the switch waits for the end of the frame";
  Frames(1);
  EXPECT_FALSE(starter);
  EXPECT_TRUE(managerRef);
  // The old starter is gone, so what Find returns is the one made by the second load of the same
  // scene.
  EXPECT_NE(ctx.world.Find("Starter"), nullptr) << "the scene's objects are made anew";
  EXPECT_FALSE(ctx.LoadSceneNow("NoSuchScene"));
  EXPECT_NE(ctx.world.Find("Starter"), nullptr) << "a missing scene leaves the current one";
}

TEST_F(ResourcesTest, AComponentNameRegistersOnce) {
  // The fixture has registered both already, so each call here is a second registration.
  EXPECT_THROW(ctx.registry.Register<Speed>("Speed"), std::logic_error);
  EXPECT_THROW(RegisterEngineComponents(ctx.registry), std::logic_error);
  const Template* t = ctx.resources.LoadTemplate("Object/Enemy/Object");
  ASSERT_NE(t, nullptr);
  // The refused calls must leave the registry usable: the template still finds its component by
  // name.
  EXPECT_NE(Instantiate(ctx.world, t)->GetComponent<Speed>(), nullptr) << "the first registration stands";
}

}  // namespace
}  // namespace rebound
