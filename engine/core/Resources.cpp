/*
 * Turns content paths into parsed objects and builds scene objects from templates. Each cached
 * loader passes Cached a lambda that adds the file extension, finds a source through SourceOf,
 * reads the file and parses it. Cached keeps the result and turns exceptions into a log entry and
 * a null, so the lambdas may throw freely. LoadBytes bypasses the cache, and the free Instantiate
 * functions need a World and a template but no Resources.
 */
#include "engine/core/Resources.h"

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonText.h"

namespace rebound {

// The path is checked before any source sees it. The first source that has the file wins, and its
// read is final: if that read fails, the loaders do not try a later source.
const ByteSource* Resources::SourceOf(std::string_view path) const {
  if (!IsContentPath(path)) return nullptr;
  for (const auto& source : sources_)
    if (source->Has(path)) return source.get();
  return nullptr;
}

// Callers may keep the returned pointer while these resources live: the map owns each object
// through a unique_ptr, so growth of the map does not move it, and entries are not replaced.
template <class T, class Load>
const T* Resources::Cached(std::unordered_map<std::string, std::unique_ptr<T>>& cache, std::string_view path,
                           Load&& load) {
  const std::string key(path);
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  std::unique_ptr<T> loaded;
  try {
    loaded = load(key);
  } catch (const std::exception& e) {
    log_.Error(std::string("resource ") + key + ": " + e.what());
  }
  // Taken before the move, which leaves loaded empty. It is null after a failed load, and the next
  // call for that path returns the stored null without reading or logging again.
  const T* raw = loaded.get();
  cache.emplace(key, std::move(loaded));  // a miss is cached too
  return raw;
}

const Template* Resources::LoadTemplate(std::string_view path) {
  return Cached(templates_, path, [this](const std::string& key) -> std::unique_ptr<Template> {
    const std::string file = key + ".json";
    const ByteSource* source = SourceOf(file);
    auto text = source ? source->Read(file, kAssetFileCap) : std::nullopt;
    if (!text) return nullptr;
    auto t = std::make_unique<Template>();
    t->path = key;
    t->root = ParseObjectDef(*text, source->Where(file));
    return t;
  });
}

// A field of the wrong type makes the JSON library throw, so Cached logs it and the whole material
// is null; an absent field takes the default given here.
const Material* Resources::LoadMaterial(std::string_view path) {
  return Cached(materials_, path, [this](const std::string& key) -> std::unique_ptr<Material> {
    const std::string file = key + ".json";
    const ByteSource* source = SourceOf(file);
    auto text = source ? source->Read(file, kAssetFileCap) : std::nullopt;
    if (!text) return nullptr;
    const nlohmann::json j = ParseJsonText(*text, source->Where(file));
    auto m = std::make_unique<Material>();
    // The fallback is the last path segment: "Object/Red" gives "Red". Without a slash, rfind
    // returns npos, npos + 1 wraps to 0 and the whole key is used.
    m->name = j.value("name", key.substr(key.rfind('/') + 1));
    // Fewer than three components, or no array, keeps the default colour. Three components get
    // alpha 1, and a fourth supplies the alpha.
    if (auto c = j.find("color"); c != j.end() && c->is_array() && c->size() >= 3)
      m->color = {(*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>(),
                  c->size() > 3 ? (*c)[3].get<float>() : 1.0f};
    m->texture = j.value("texture", std::string());
    m->renderQueue = j.value("renderQueue", 2000);
    m->transparent = j.value("transparent", false);
    m->unlit = j.value("unlit", false);
    return m;
  });
}

const AudioClip* Resources::LoadAudioClip(std::string_view path) {
  return Cached(clips_, path, [this](const std::string& key) -> std::unique_ptr<AudioClip> {
    const std::string file = key + ".wav";
    const ByteSource* source = SourceOf(file);
    if (!source) return nullptr;
    const std::string name = key.substr(key.rfind('/') + 1);
    // The header is checked now; the samples are read when a mixer first asks for them.
    const auto head = source->ReadHead(file, 4096, kAssetFileCap);
    if (!head) return nullptr;
    std::optional<AudioClip> clip = ParseWavHeader(head->bytes, head->size, name);
    if (!clip) {  // a header longer than the head read: the whole file
      auto bytes = source->Read(file, kAssetFileCap);
      if (!bytes) return nullptr;
      // This clip already holds its parsed samples, so no loader is attached.
      return std::make_unique<AudioClip>(ParseWav(*bytes, name));
    }
    // The source lives as long as these resources, which outlive every mixer that plays a clip.
    clip->loader = [source, file, name, count = clip->sampleCount]() -> std::vector<int16_t> {
      // The loader runs after Cached has returned, outside its exception handling, so read and
      // parse errors are caught here and give an empty sample list.
      try {
        auto bytes = source->Read(file, kAssetFileCap);
        AudioClip whole = bytes ? ParseWav(*bytes, name) : AudioClip{};
        // Changed since its header was read: silent rather than a clip of another length.
        return whole.samples.size() == count ? std::move(whole.samples) : std::vector<int16_t>{};
      } catch (const std::runtime_error&) {
        return {};
      }
    };
    return std::make_unique<AudioClip>(std::move(*clip));
  });
}

// The cache key is the bare scene name: "Menu" is read from Scenes/Menu.json but stored under
// "Menu".
const std::vector<ObjectDef>* Resources::LoadScene(std::string_view name) {
  return Cached(scenes_, name, [this](const std::string& key) -> std::unique_ptr<std::vector<ObjectDef>> {
    const std::string file = "Scenes/" + key + ".json";
    const ByteSource* source = SourceOf(file);
    auto text = source ? source->Read(file, kAssetFileCap) : std::nullopt;
    if (!text) return nullptr;
    return std::make_unique<std::vector<ObjectDef>>(ParseSceneDef(*text, source->Where(file)));
  });
}

// Nothing here catches a failed read, so unlike the cached loaders this can throw to its caller.
std::optional<std::string> Resources::LoadBytes(std::string_view path, size_t maxBytes) const {
  const ByteSource* source = SourceOf(path);
  return source ? source->Read(path, maxBytes) : std::nullopt;
}

std::string WithoutCloneSuffix(std::string name) {
  // The search resumes at the erased position, where the next suffix may now begin:
  // "Orb(Clone)(Clone)" is cut at 3 twice and becomes "Orb".
  for (size_t at = name.find(kCloneSuffix); at != std::string::npos; at = name.find(kCloneSuffix, at))
    name.erase(at, kCloneSuffix.size());
  return name;
}

GameObject* Instantiate(World& w, const Template* t, GameObject* parent) {
  if (!t) return nullptr;
  const std::string name = t->root.name + std::string(kCloneSuffix);
  return w.Instantiate(t->root, parent, &name);
}

GameObject* Instantiate(World& w, const Template* t, Vec3 position, Vec3 eulerAngles, GameObject* parent) {
  if (!t) return nullptr;
  const std::string name = t->root.name + std::string(kCloneSuffix);
  // Built inactive so that Awake and OnEnable see the final placement.
  GameObject* go = w.Instantiate(t->root, parent, &name, true);
  go->SetPosition(position);
  go->SetEulerAngles(eulerAngles);
  // Restores the template's own flag, so a template saved as inactive stays inactive, whereas
  // Pools::Spawn activates its copy regardless.
  go->SetActive(t->root.active);
  return go;
}

}  // namespace rebound
