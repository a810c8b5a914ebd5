// Decoding and encoding the whole configuration image: 320 channel records with their check
// bytes, 16 group records, the channel-list pool and the identification block.
#include <benchmark/benchmark.h>

#include <random>

#include "channels/channel_codec.h"
#include "groups/group_codec.h"
#include "groups/list_codec.h"
#include "image/address_map.h"
#include "radio/ident_codec.h"

namespace {

struct Codecs {
  Codecs() {
    Status st;
    base::SilentDialog quiet;
    prom = image::PROM_creat(image::kImageSize, image::kImageFill, st);
    ctcss = channels::CT_init(st);
    std::mt19937 random(42);
    std::uint8_t* bytes = image::PROM_ptr(prom.get(), 0);
    for (int i = 0; i < image::kImageSize; ++i) bytes[i] = static_cast<std::uint8_t>(random());
    channels::CH_creat(prom.get(), image::kChannelBase, image::kCheckBase, image::kChannelCount,
                       ctcss.get(), band, ch_store, ch_table, ch_fields, quiet);
    groups::GR_creat(prom.get(), gr_store, gr_table, gr_fields, quiet);
    groups::GS_creat(prom.get(), gs_store, gs_pool, gs_lists, quiet);
    radio::RD_creat(prom.get(), rd_store, rd_record, rd_fields, quiet);
  }
  radio::Band band{.synthesizer = {125, true}};  // 12.5 kHz steps, dual-modulus
  image::PromPtr prom;
  channels::CtcssTablePtr ctcss;
  channels::ChannelStorePtr ch_store;
  channels::ChannelTablePtr ch_table;
  channels::ChannelFieldsPtr ch_fields;
  groups::GroupStorePtr gr_store;
  groups::GroupTablePtr gr_table;
  groups::GroupFieldsPtr gr_fields;
  groups::ListStorePtr gs_store;
  groups::PoolTablePtr gs_pool;
  groups::GroupListsPtr gs_lists;
  radio::IdentStorePtr rd_store;
  radio::IdentRecordPtr rd_record;
  radio::IdentFieldsPtr rd_fields;
};

// Every pass works on the same image: the encoders write back over the bytes that the next pass
// decodes, so the random contents are the input of the first pass only. Building the fixture stays
// outside the timed loop.
void WholeImageDecodeEncode(benchmark::State& state) {
  Codecs c;
  for (auto _ : state) {
    channels::CH_decode(*c.ch_table, *c.ch_store, image::kChannelCount);
    groups::GR_decode(*c.gr_table, *c.gr_store);
    groups::GS_decode(*c.gs_pool, *c.gs_store);
    // The lists take two steps each way: the pool is decoded and then built into group lists, and
    // below the lists are packed into the pool before it is encoded. Swapping either pair would
    // work on a stale pool.
    groups::GS_build(*c.gs_lists, *c.gs_pool);
    radio::RD_decode(*c.rd_record, *c.rd_store);
    channels::CH_encode(*c.ch_store, *c.ch_table, image::kChannelCount);
    groups::GR_encode(*c.gr_store, *c.gr_table);
    groups::GS_pack(*c.gs_pool, *c.gs_lists);
    groups::GS_encode(*c.gs_store, *c.gs_pool);
    radio::RD_encode(*c.rd_store, *c.rd_record);
    // Exposing the image's address and then clobbering memory makes the compiler treat the encoded
    // bytes as read, so it cannot drop the stores.
    benchmark::DoNotOptimize(image::PROM_ptr(c.prom.get(), 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(WholeImageDecodeEncode);

// What the Channels command does before and after its form: create (decode all 320 channels and
// show channel 1), then encode all of them and release.
void ChannelEditorCreateEncodeFree(benchmark::State& state) {
  Codecs c;
  base::SilentDialog quiet;
  for (auto _ : state) {
    channels::ChannelStorePtr store;
    channels::ChannelTablePtr table;
    channels::ChannelFieldsPtr fields;
    channels::CH_creat(c.prom.get(), image::kChannelBase, image::kCheckBase, image::kChannelCount,
                       c.ctcss.get(), c.band, store, table, fields, quiet);
    channels::CH_encode(*store, *table, image::kChannelCount);
    channels::CH_free_fld(fields);
    channels::CH_free_data(table);
    channels::CH_free(store);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ChannelEditorCreateEncodeFree);

// A channel report converts every channel to its fields.
void AllChannelsToFields(benchmark::State& state) {
  Codecs c;
  for (auto _ : state) {
    // The table was already decoded when the fixture was built, so conversion alone is timed. One
    // iteration covers the whole table, and each entry overwrites the same fields object.
    for (const channels::ChannelEntry& e : *c.ch_table) {
      channels::CH_to_fld(*c.ch_fields, e, c.ctcss.get(), c.band);
      benchmark::DoNotOptimize(c.ch_fields->rx.frequency);
    }
  }
}
BENCHMARK(AllChannelsToFields);

}  // namespace
