/* The record of bytes and numbers: what was put comes back, in order */

#include <vector>

#include <gtest/gtest.h>
#include <builder/byte_record.h>

TEST(Byte_record, numbers_of_every_width_come_back_between_bytes)
{
	// The values sit on both sides of each change in width, one more byte for every 7 bits: 127 is
	// the last to fit one byte, 16383 the last to fit two.
	std::vector<unsigned long> const numbers = {
		0, 1, 127, 128, 129, 16383, 16384, 16385, (1ul << 21) - 1, 1ul << 21,
		(1ul << 28) - 1, 1ul << 28, 0xffffffff };

	Byte_record<128> r;
	for (unsigned long n : numbers) {
		// A fixed byte before each number exposes a read that takes too few or too many bytes.
		r.put(0xa5);
		r.put_number(n);
	}

	Byte_record<128>::Reader read(r);
	for (unsigned long n : numbers) {
		ASSERT_FALSE(read.at_end());
		EXPECT_EQ(read.get(), 0xa5);
		EXPECT_EQ(read.get_number(), n);
	}
	EXPECT_TRUE(read.at_end());
}

TEST(Byte_record, widths_and_room)
{
	struct { unsigned long n; unsigned bytes; } const cases[] = {
		{ 0, 1 }, { 127, 1 }, { 128, 2 }, { 16383, 2 }, { 16384, 3 },
		{ (1ul << 28) - 1, 4 }, { 1ul << 28, 5 }, { 0xffffffff, Byte_record<8>::MAX_NUMBER_BYTES } };
	for (auto const &c : cases) {
		Byte_record<8> r;
		r.put_number(c.n);
		EXPECT_EQ(r.used(), c.bytes) << c.n;
	}

	// 128 takes two of the three bytes, leaving room for one.
	Byte_record<3> r;
	EXPECT_TRUE(r.fits(3));
	r.put_number(128);
	EXPECT_TRUE(r.fits(1));
	EXPECT_FALSE(r.fits(2));
}
